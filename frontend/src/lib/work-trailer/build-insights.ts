// The trailer's recent actions and its work notes: short, evidence-backed lines about what the
// agent does and why it matters, drawn only from what the runtime and the agent reported.
import { dangerReason, riskLevel } from "@quorvantel/shared";
import type {
  ActivityCategory,
  ActivityEntity,
  ActivityUpdateActivity,
  NormalizedActivityItem,
  ToolActivity,
  ToolStatus,
} from "../activity/activity-types";
import { findLast } from "../activity/activity-status";
import { basename } from "../tool-display/tool-humanize";
import {
  cachedPerTool,
  COMMAND_TOOLS,
  EDIT_LIKE_TOOLS,
  toolArgs,
  displayDetail,
  displayOfTool,
  toolTarget,
  type FileEditPreview,
  type WorkCounter,
} from "./work-helpers";

export interface RecentWorkItem {
  id: string;
  toolName: string;
  title: string;
  detail?: string;
  status: ToolStatus;
  executionTimeMs?: number;
}

export type WorkInsightTone =
  "default" | "risk" | "change" | "verification" | "context" | "blocked";

export interface WorkInsight {
  label: string;
  detail: string;
  evidence?: string;
  rationale?: string;
  source: "observed" | "agent";
  tone: WorkInsightTone;
}

const MAX_INSIGHTS = 6;
const MAX_RECENT_ACTIONS = 4;
const MAX_UPDATE_NOTES = 3;
const VERIFICATION_WORDS = /\b(?:test|vitest|jest|playwright|lint|eslint|tsc|typecheck)\b/;

/** The last four tool calls, newest first. */
export function buildRecentActions(tools: readonly ToolActivity[]): RecentWorkItem[] {
  return tools
    .slice(-MAX_RECENT_ACTIONS)
    .reverse()
    .map((tool) => {
      const display = displayOfTool(tool);
      const detail = displayDetail(display);
      return {
        id: tool.id,
        toolName: tool.name,
        title: display.title,
        status: tool.status,
        ...(detail === undefined ? {} : { detail }),
        ...(tool.executionTimeMs === undefined ? {} : { executionTimeMs: tool.executionTimeMs }),
      };
    });
}

const CATEGORY_LABELS: Partial<Record<ActivityCategory, string>> = {
  risk: "Risk note",
  change: "Change note",
  verification: "Verification note",
  context: "Context note",
  decision: "Decision note",
  blocked: "Blocked",
};

export function labelForActivityCategory(category: ActivityCategory | undefined): string {
  return (category === undefined ? undefined : CATEGORY_LABELS[category]) ?? "Agent note";
}

export function toneForActivityCategory(
  category: ActivityCategory | undefined,
  failed = false,
): WorkInsightTone {
  if (failed || category === "blocked") return "blocked";
  if (
    category === "risk" ||
    category === "change" ||
    category === "verification" ||
    category === "context"
  ) {
    return category;
  }
  return "default";
}

function optional<K extends string>(key: K, value: string | undefined): Partial<Record<K, string>> {
  return value === undefined || value === "" ? {} : ({ [key]: value } as Record<K, string>);
}

function itemNote(
  update: ActivityUpdateActivity,
  item: NormalizedActivityItem,
  source: WorkInsight["source"],
): WorkInsight {
  return {
    label: update.title ?? labelForActivityCategory(item.category),
    detail: item.detail ?? item.label,
    ...optional("evidence", item.evidence),
    ...optional("rationale", item.detail === undefined ? undefined : item.label),
    source,
    tone: toneForActivityCategory(item.category, item.status === "failed"),
  };
}

function toolEvidence(tool: ToolActivity): string {
  const display = displayOfTool(tool);
  return display.rawLabel !== undefined && display.rawValue !== undefined
    ? `${display.rawLabel}: ${display.rawValue}`
    : tool.name;
}

/** The note of the record the trailer speaks for. */
function currentNote(entity: ActivityEntity): WorkInsight | null {
  switch (entity.kind) {
    case "plan": {
      const steps = entity.plan.steps;
      const step =
        steps.find((candidate) => candidate.status === "in_progress") ??
        steps.find((candidate) => candidate.status === "pending");
      if (step !== undefined) {
        return {
          label: "Current step",
          detail: step.description,
          ...optional("evidence", step.targetFiles?.join(", ") ?? entity.plan.title),
          rationale: "This is the next visible plan step in the current session.",
          source: "observed",
          tone: "default",
        };
      }
      if (entity.plan.title === undefined) return null;
      return {
        label: "Plan",
        detail: entity.plan.title,
        rationale: "The agent has produced a structured plan for the work.",
        source: "observed",
        tone: "default",
      };
    }
    case "activity-update": {
      const item =
        entity.items.find((candidate) => candidate.status === "in_progress") ??
        entity.items.find((candidate) => candidate.status === "pending");
      return item === undefined ? null : itemNote(entity, item, "agent");
    }
    case "cascade-step": {
      const waiting = entity.status === "waiting_approval";
      return {
        label: waiting ? "Waiting for approval" : "Current step",
        detail: entity.stepName,
        ...optional("evidence", entity.tool),
        rationale: waiting
          ? "Execution is paused until the user approves or rejects this step."
          : "This cascade step is currently active.",
        source: "observed",
        tone: waiting ? "blocked" : "default",
      };
    }
    case "tool": {
      const display = displayOfTool(entity);
      const running = entity.status === "running";
      return {
        label: running ? "Current action" : "Latest action",
        detail: display.detail ?? display.title,
        evidence: toolEvidence(entity),
        rationale: running
          ? "This is the tool currently executing on the selected Desktop runtime."
          : "This is the latest completed tool signal from the runtime.",
        source: "observed",
        tone: entity.status === "failed" ? "blocked" : "default",
      };
    }
    case "cascade-flow":
      return null;
  }
}

function updateNotes(scoped: readonly ActivityEntity[]): WorkInsight[] {
  const notes: WorkInsight[] = [];
  for (const entity of scoped) {
    if (entity.kind !== "activity-update") continue;
    for (const item of entity.items) {
      if (item.detail === undefined && item.evidence === undefined && item.category === undefined) {
        continue;
      }
      notes.push(itemNote(entity, item, item.source === "agent" ? "agent" : "observed"));
    }
  }
  return notes.slice(-MAX_UPDATE_NOTES).reverse();
}

function failureNote(tools: readonly ToolActivity[]): WorkInsight | null {
  const failed = findLast(tools, (tool) => tool.status === "failed");
  if (failed === undefined) return null;
  const display = displayOfTool(failed);
  return {
    label: "Blocked",
    detail: failed.errorMessage ?? display.title,
    evidence: display.detail ?? failed.name,
    rationale: "This failed tool event is the latest visible blocker in the runtime feed.",
    source: "observed",
    tone: "blocked",
  };
}

function moderateReason(name: string): string {
  if (EDIT_LIKE_TOOLS.includes(name)) return "Workspace file change is in progress";
  if (COMMAND_TOOLS.includes(name)) return "Command execution can affect local state";
  return "Tool needs review because it can change the workspace";
}

const riskOf = cachedPerTool((tool) => {
  const args = toolArgs(tool) ?? {};
  const level = riskLevel(tool.name, args);
  return { level, reason: level === "danger" ? dangerReason(tool.name, args) : null };
});

function riskNote(tools: readonly ToolActivity[]): WorkInsight | null {
  let danger: { tool: ToolActivity; reason: string | null } | undefined;
  let moderate: ToolActivity | undefined;
  for (const tool of tools) {
    const { level, reason } = riskOf(tool);
    if (level === "danger") danger = { tool, reason };
    else if (level === "moderate") moderate = tool;
  }
  const suffixOf = (tool: ToolActivity) => {
    const target = toolTarget(tool);
    return target === undefined ? "" : `: ${target}`;
  };
  if (danger !== undefined) {
    const suffix = suffixOf(danger.tool);
    return {
      label: "Risk guardrail",
      detail: `${danger.reason ?? "High-impact tool"}${suffix}`,
      evidence: `${danger.tool.name}${suffix}`,
      rationale: "This operation can have a broad local impact, so it should stay visible.",
      source: "observed",
      tone: "risk",
    };
  }
  if (moderate === undefined) return null;
  const suffix = suffixOf(moderate);
  return {
    label: "Risk guardrail",
    detail: `${moderateReason(moderate.name)}${suffix}`,
    evidence: `${moderate.name}${suffix}`,
    rationale: "The note is inferred from the tool category, not hidden model reasoning.",
    source: "observed",
    tone: "risk",
  };
}

function verificationNote(tools: readonly ToolActivity[]): WorkInsight | null {
  const tool = findLast(
    tools,
    (candidate) =>
      COMMAND_TOOLS.includes(candidate.name) &&
      VERIFICATION_WORDS.test((toolTarget(candidate) ?? "").toLowerCase()),
  );
  if (tool === undefined) return null;
  const display = displayOfTool(tool);
  const failed = tool.status === "failed";
  return {
    label: tool.status === "running" ? "Verification running" : "Verification signal",
    detail: display.detail ?? display.title,
    evidence: failed ? (tool.errorMessage ?? tool.name) : tool.name,
    rationale: failed
      ? "A verification command failed, so the result needs attention before trusting the change."
      : "A test, lint, or typecheck command has been observed for this work.",
    source: "observed",
    tone: failed ? "blocked" : "verification",
  };
}

const lines = (count: number, sign: string) => `${sign}${count} line${count === 1 ? "" : "s"}`;

function changeNote(edits: readonly FileEditPreview[]): WorkInsight | null {
  const edit = edits.at(-1);
  if (edit === undefined) return null;
  let detail = `${basename(edit.path)} · ${edit.status}`;
  if (edit.additions !== null && edit.additions > 0) detail += `, ${lines(edit.additions, "+")}`;
  if (edit.deletions !== null && edit.deletions > 0) detail += `, ${lines(edit.deletions, "-")}`;
  return {
    label: "Change detected",
    detail,
    evidence: edit.verified ? "Verified diff metadata" : "Edit tool event; diff still pending",
    rationale: "The note is based on file-edit tool metadata from the Desktop runtime.",
    source: "observed",
    tone: "change",
  };
}

function contextNote(counters: readonly WorkCounter[]): WorkInsight | null {
  const count = (tone: WorkCounter["tone"]) =>
    counters.find((counter) => counter.tone === tone)?.count ?? 0;
  const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);
  const parts = [
    [count("read"), (n: number) => `${n} ${plural(n, "file", "files")} read`],
    [count("scan"), (n: number) => `${n} folder ${plural(n, "scan", "scans")}`],
    [count("search"), (n: number) => `${n} ${plural(n, "search", "searches")}`],
  ] as const;
  const shown = parts.filter(([n]) => n > 0).map(([n, text]) => text(n));
  if (shown.length === 0) return null;
  return {
    label: "Context gathered",
    detail: shown.join(", "),
    evidence: "read_file / list_files / search_in_files events",
    rationale: "Context collection is visible so the user can tell the agent is not editing blind.",
    source: "observed",
    tone: "context",
  };
}

export interface InsightInput {
  scoped: readonly ActivityEntity[];
  tools: readonly ToolActivity[];
  current: ActivityEntity | undefined;
  edits: readonly FileEditPreview[];
  counters: readonly WorkCounter[];
}

/** At most six notes, duplicates (same label and detail) merged at the first one's place. */
export function buildInsights(input: InsightInput): WorkInsight[] {
  const { scoped, tools, current, edits, counters } = input;
  const candidates = [
    current === undefined ? null : currentNote(current),
    ...updateNotes(scoped),
    failureNote(tools),
    riskNote(tools),
    verificationNote(tools),
    changeNote(edits),
    contextNote(counters),
  ];
  const merged = new Map<string, WorkInsight>();
  for (const note of candidates) {
    if (note !== null) merged.set(`${note.label}:${note.detail}`, note);
  }
  return [...merged.values()].slice(0, MAX_INSIGHTS);
}
