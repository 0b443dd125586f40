// How the agent messages' records are read: status words, modes, progress, and the logs,
// artifacts, timeline, review bundle, worktree and checkpoints they may carry. An item that
// does not fit is dropped on its own; an unknown word falls back to a default.
import { isObject, optionalField } from "../../lib/json";
import {
  AGENT_EXECUTION_MODES,
  RISK_LEVELS,
  type AgentArtifactEntry,
  type AgentExecutionMode,
  type AgentLogEntry,
  type AgentPendingApproval,
  type AgentReviewBundle,
  type AgentReviewRiskFlag,
  type AgentSource,
  type AgentStatus,
  type AgentTimelineEntry,
  type AgentWorkspaceCheckpointEntry,
  type AgentWorkspaceWorktreeEntry,
} from "../../stores/agent-types";
import { readOptionalString as text, type GatewayRecord } from "../gateway-record";

const STATUS_WORDS: Readonly<Record<string, AgentStatus>> = {
  queued: "spawned",
  provisioning: "spawned",
  planning: "spawned",
  awaiting_plan: "approval_required",
  awaiting_approval: "approval_required",
  waiting_for_plan_approval: "approval_required",
  needs_approval: "approval_required",
  needs_input: "needs_input",
  ready_for_review: "ready_for_review",
  running: "running",
  paused: "paused",
  completed: "completed",
  failed: "failed",
  cancelled: "cancelled",
};

/** The gateway's status word as an agent status; exact words only, anything else "spawned". */
export function normalizeAgentStatus(word: unknown): AgentStatus {
  if (typeof word !== "string" || !Object.hasOwn(STATUS_WORDS, word)) return "spawned";
  return STATUS_WORDS[word] ?? "spawned";
}

const MODE_ALIASES: Readonly<Record<string, AgentExecutionMode>> = {
  "background-agent": "local_runtime_controlled",
  background: "local_runtime_controlled",
  local: "local_runtime_controlled",
  cloud: "cloud_sandbox",
};

/** The record's mode word as a mode, or null when it names none. */
export function readModeWord(record: GatewayRecord): AgentExecutionMode | null {
  const word =
    text(record, "executionMode") ??
    text(record, "runtimeExecutionMode") ??
    text(record, "execution_mode");
  if (word === null) return null;
  if ((AGENT_EXECUTION_MODES as readonly string[]).includes(word)) {
    return word as AgentExecutionMode;
  }
  return Object.hasOwn(MODE_ALIASES, word) ? (MODE_ALIASES[word] ?? null) : null;
}

/** A background agent without a mode of its own runs on the local runtime. */
export function readExecutionMode(
  record: GatewayRecord,
  source: AgentSource,
): AgentExecutionMode | null {
  return readModeWord(record) ?? (source === "background" ? "local_runtime_controlled" : null);
}

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A fraction stays; anything else is a percentage (so 1 is the whole, not 1 %). */
export function normalizeProgress(value: unknown): number {
  if (!isFiniteNumber(value)) return 0;
  if (value >= 0 && value <= 1) return value;
  return Math.min(100, Math.max(0, value)) / 100;
}

export function readDetail(record: GatewayRecord): string | undefined {
  return (
    text(record, "currentStep") ?? text(record, "summary") ?? text(record, "message") ?? undefined
  );
}

export function readPendingApproval(record: GatewayRecord): AgentPendingApproval | undefined {
  const id = text(record, "approvalId") ?? text(record, "toolCallId");
  if (id === null) return undefined;
  const summary = text(record, "summary") ?? text(record, "toolName") ?? "Approval required";
  return { id, summary };
}

/** A number as it is, a date text as its milliseconds; anything else is no time stamp. */
export function readTime(value: unknown): number | undefined {
  if (isFiniteNumber(value)) return value;
  if (typeof value !== "string") return undefined;
  const parsed = Date.parse(value);
  return Number.isFinite(parsed) ? parsed : undefined;
}

export function readLogs(value: unknown): AgentLogEntry[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.flatMap((item: unknown, position): AgentLogEntry[] => {
    const fallbackId = `log-${String(position)}`;
    if (typeof item === "string") return [{ id: fallbackId, message: item }];
    if (!isObject(item)) return [];
    const id = text(item, "id");
    const message =
      text(item, "message") ??
      text(item, "text") ??
      text(item, "content") ??
      id ??
      JSON.stringify(item);
    return [
      {
        id: id ?? fallbackId,
        message,
        ...optionalField("level", text(item, "level")),
        ...optionalField("timestamp", readTime(item.timestamp)),
      },
    ];
  });
}

export function readArtifacts(value: unknown): AgentArtifactEntry[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.flatMap((item: unknown): AgentArtifactEntry[] => {
    if (!isObject(item)) return [];
    const id = text(item, "id") ?? text(item, "artifactId");
    if (id === null) return [];
    const name = text(item, "name") ?? text(item, "path") ?? text(item, "uri") ?? id;
    return [
      {
        id,
        name,
        ...optionalField("uri", text(item, "uri") ?? text(item, "url")),
        ...optionalField("type", text(item, "type")),
        ...optionalField("size", isFiniteNumber(item.size) ? item.size : null),
      },
    ];
  });
}

function textList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is string => typeof item === "string" && item !== "");
}

function readRiskFlags(value: unknown): AgentReviewRiskFlag[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item: unknown): AgentReviewRiskFlag[] => {
    if (!isObject(item)) return [];
    const id = text(item, "id");
    const label = text(item, "label");
    const level = RISK_LEVELS.find((known) => known === item.level);
    if (id === null || label === null || level === undefined) return [];
    return [{ id, label, level, ...optionalField("source", text(item, "source")) }];
  });
}

export function readReviewBundle(value: unknown): AgentReviewBundle | undefined {
  if (!isObject(value)) return undefined;
  return {
    ...optionalField("summary", text(value, "summary")),
    changedFiles: textList(value.changedFiles),
    diffArtifactIds: textList(value.diffArtifactIds),
    testResultArtifactIds: textList(value.testResultArtifactIds),
    logArtifactIds: textList(value.logArtifactIds),
    screenshotArtifactIds: textList(value.screenshotArtifactIds),
    prUrls: textList(value.prUrls),
    riskFlags: readRiskFlags(value.riskFlags),
  };
}

const TIMELINE_TEXTS = [
  "status",
  "artifactId",
  "approvalSessionId",
  "toolRunId",
  "toolName",
] as const;

/** One timeline item; null without a title or summary. */
export function readTimelineItem(item: unknown, position: number): AgentTimelineEntry | null {
  if (!isObject(item)) return null;
  const title = text(item, "title") ?? text(item, "summary");
  if (title === null) return null;
  const entry: AgentTimelineEntry = {
    id: text(item, "id") ?? `timeline-${String(position)}`,
    type: text(item, "type") ?? "work_unit.status",
    title,
    ...optionalField("timestamp", readTime(item.timestamp)),
    ...optionalField("summary", text(item, "summary")),
  };
  for (const key of TIMELINE_TEXTS) Object.assign(entry, optionalField(key, text(item, key)));
  return entry;
}

export function readTimelineItems(value: unknown): AgentTimelineEntry[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.flatMap((item: unknown, position) => readTimelineItem(item, position) ?? []);
}

function metadataOf(record: GatewayRecord): Partial<{ metadata: Record<string, unknown> }> {
  return isObject(record.metadata) ? { metadata: record.metadata } : {};
}

function requiredTexts<K extends string>(
  record: GatewayRecord,
  keys: readonly K[],
): Record<K, string> | null {
  const found: Partial<Record<K, string>> = {};
  for (const key of keys) {
    const value = text(record, key);
    if (value === null) return null;
    found[key] = value;
  }
  return found as Record<K, string>;
}

const WORKTREE_REQUIRED = [
  "id",
  "workUnitId",
  "runtimeSessionId",
  "branchName",
  "baseRef",
  "status",
] as const;

export function readWorktree(value: unknown): AgentWorkspaceWorktreeEntry | null {
  if (!isObject(value)) return null;
  const required = requiredTexts(value, WORKTREE_REQUIRED);
  if (required === null) return null;
  return {
    ...required,
    ...optionalField("workspaceId", text(value, "workspaceId")),
    ...optionalField("surface", text(value, "surface")),
    ...optionalField("path", text(value, "path")),
    ...optionalField("failureReason", text(value, "failureReason")),
    ...metadataOf(value),
    ...optionalField("createdAt", readTime(value.createdAt)),
    ...optionalField("updatedAt", readTime(value.updatedAt)),
  };
}

const CHECKPOINT_REQUIRED = ["id", "workUnitId", "kind", "status"] as const;
const CHECKPOINT_TEXTS = [
  "userId",
  "worktreeId",
  "workspaceId",
  "runtimeSessionId",
  "label",
  "ref",
] as const;

export function readCheckpoint(value: unknown): AgentWorkspaceCheckpointEntry | null {
  if (!isObject(value)) return null;
  const required = requiredTexts(value, CHECKPOINT_REQUIRED);
  if (required === null) return null;
  const entry: AgentWorkspaceCheckpointEntry = {
    ...required,
    ...optionalField("restoredAt", readTime(value.restoredAt)),
    ...metadataOf(value),
    ...optionalField("createdAt", readTime(value.createdAt)),
  };
  for (const key of CHECKPOINT_TEXTS) Object.assign(entry, optionalField(key, text(value, key)));
  return entry;
}
