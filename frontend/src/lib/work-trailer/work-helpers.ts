// The pieces of the live work trailer that come straight from the activity records: the status
// line of the record in progress, the counts of tool calls, the counters of reads, scans,
// searches, commands and edits, and the files the agent edits.
import { msg, plural } from "@lingui/core/macro";
import { i18n } from "../../i18n/catalog";
import type { ActivityEntity, ToolActivity, ToolStatus } from "../activity/activity-types";
import { isObject } from "../json";
import { activityIsInProgress, findLast } from "../activity/activity-status";
import { parseToolArgsPreview, toolDisplay, type ToolDisplay } from "../tool-display/tool-display";

export { activityIsInProgress };

export interface WorkSummary {
  totalTools: number;
  activeTools: number;
  completedTools: number;
  failedTools: number;
  filesTouched: number;
}

export type WorkCounterTone = "read" | "scan" | "search" | "command" | "edit";

export interface WorkCounter {
  label: string;
  count: number;
  tone: WorkCounterTone;
}

export interface FileEditPreview {
  path: string;
  additions: number | null;
  deletions: number | null;
  status: "created" | "deleted" | "updated" | "editing";
  verified: boolean;
  truncated: boolean;
}

export interface StatusLine {
  status: string;
  detail?: string;
}

export const EDIT_LIKE_TOOLS: readonly string[] = [
  "create_file",
  "write_file",
  "update_file",
  "insert_at_line",
  "search_replace",
];
const EDIT_TOOLS: readonly string[] = [...EDIT_LIKE_TOOLS, "delete_file"];
export const COMMAND_TOOLS: readonly string[] = [
  "execute_command",
  "run_command",
  "run_terminal_command",
];
const TARGET_KEYS = ["path", "file_path", "filePath", "command", "cmd", "cwd", "workingDir"];
const EDIT_PATH_KEYS = ["path", "file_path", "filePath"];

export const isToolActivity = (entity: ActivityEntity): entity is ToolActivity =>
  entity.kind === "tool";

function firstText(record: Record<string, unknown>, keys: readonly string[]): string | undefined {
  for (const key of keys) {
    const value = record[key];
    if (typeof value === "string" && value !== "") return value;
  }
  return undefined;
}

function firstNumber(
  sources: [Record<string, unknown> | undefined, readonly string[]][],
): number | null {
  for (const [record, keys] of sources) {
    for (const key of keys) {
      const value = record?.[key];
      if (typeof value === "number" && Number.isFinite(value)) return value;
    }
  }
  return null;
}

/**
 * A per-record cache. Records are never changed in place (the store replaces a changed one), so
 * what was read from a record stays true while it lives; a long run then costs its full reading
 * once, not on every change.
 */
export function cachedPerTool<T>(read: (tool: ToolActivity) => T): (tool: ToolActivity) => T {
  const cache = new WeakMap<ToolActivity, { value: T }>();
  return (tool) => {
    const cached = cache.get(tool);
    if (cached !== undefined) return cached.value;
    const value = read(tool);
    cache.set(tool, { value });
    return value;
  };
}

/** The tool's arguments as a record (shared: never change it), or undefined. */
export const toolArgs = cachedPerTool((tool) => parseToolArgsPreview(tool.argsPreview));

/** The tool's display: title and detail by status, and the raw label and value. */
export function displayOfTool(tool: ToolActivity): ToolDisplay {
  return toolDisplay(tool.name, toolArgs(tool), tool.status, tool.errorMessage);
}

/** The raw label, ": " and the raw value when the display has both, else its detail. */
export function displayDetail(display: ToolDisplay): string | undefined {
  if (display.rawLabel !== undefined && display.rawValue !== undefined) {
    return `${display.rawLabel}: ${display.rawValue}`;
  }
  return display.detail;
}

/** What the tool works on: a path, a command or a folder from its arguments. */
export const toolTarget = cachedPerTool((tool): string | undefined => {
  const args = toolArgs(tool);
  return args === undefined ? undefined : firstText(args, TARGET_KEYS);
});

function editStatus(tool: ToolActivity, operation: unknown): FileEditPreview["status"] {
  if (operation === "create") return "created";
  if (operation === "delete") return "deleted";
  if (operation === "update" || operation === "insert" || operation === "search_replace") {
    return "updated";
  }
  if (tool.status !== "completed") return "editing";
  return tool.name === "create_file" ? "created" : "updated";
}

/** The file an edit-like tool changes, with its line counts when known. */
export const fileEditFromTool = cachedPerTool(readFileEdit);

function readFileEdit(tool: ToolActivity): FileEditPreview | null {
  if (!EDIT_LIKE_TOOLS.includes(tool.name)) return null;
  const diff = isObject(tool.diffData) ? tool.diffData : undefined;
  const args = toolArgs(tool);
  const path =
    diff === undefined
      ? args === undefined
        ? undefined
        : firstText(args, EDIT_PATH_KEYS)
      : firstText(diff, ["filePath", "path"]);
  if (path === undefined) return null;
  const additions = firstNumber([
    [diff, ["addedLines", "additions"]],
    [args, ["additions", "linesAdded", "addedLines"]],
  ]);
  const deletions = firstNumber([
    [diff, ["removedLines", "deletions"]],
    [args, ["deletions", "linesRemoved", "removedLines"]],
  ]);
  return {
    path,
    additions,
    deletions,
    status: editStatus(tool, diff?.operation),
    verified: diff !== undefined || additions !== null || deletions !== null,
    truncated: diff?.truncated === true,
  };
}

/** The edits in time order, one per path (first place, latest data), the last three. */
export function buildFileEdits(tools: readonly ToolActivity[]): FileEditPreview[] {
  const byPath = new Map<string, FileEditPreview>();
  for (const tool of tools) {
    const edit = fileEditFromTool(tool);
    if (edit !== null) byPath.set(edit.path, edit);
  }
  return [...byPath.values()].slice(-3);
}

export function buildSummary(tools: readonly ToolActivity[]): WorkSummary {
  const byStatus: Record<ToolStatus, number> = { running: 0, completed: 0, failed: 0 };
  const paths = new Set<string>();
  for (const tool of tools) {
    byStatus[tool.status] += 1;
    const edit = fileEditFromTool(tool);
    if (edit !== null) paths.add(edit.path);
  }
  return {
    totalTools: tools.length,
    activeTools: byStatus.running,
    completedTools: byStatus.completed,
    failedTools: byStatus.failed,
    filesTouched: paths.size,
  };
}

const COUNTER_LABELS: Record<WorkCounterTone, (count: number) => string> = {
  read: (count) =>
    i18n._(msg({ message: plural(count, { one: "file read", other: "files read" }) })),
  scan: (count) =>
    i18n._(msg({ message: plural(count, { one: "folder scan", other: "folder scans" }) })),
  search: (count) => i18n._(msg({ message: plural(count, { one: "search", other: "searches" }) })),
  command: (count) =>
    i18n._(msg({ message: plural(count, { one: "command", other: "commands" }) })),
  edit: (count) => i18n._(msg({ message: plural(count, { one: "edit", other: "edits" }) })),
};

const COUNTER_ORDER: readonly WorkCounterTone[] = ["read", "scan", "search", "command", "edit"];

function counterOf(name: string): WorkCounterTone | undefined {
  if (name === "read_file") return "read";
  if (name === "list_files") return "scan";
  if (name === "search_in_files") return "search";
  if (COMMAND_TOOLS.includes(name)) return "command";
  return EDIT_TOOLS.includes(name) ? "edit" : undefined;
}

/** Reads, scans, searches, commands and edits, in that order, each only when counted. */
export function buildCounters(tools: readonly ToolActivity[]): WorkCounter[] {
  const counts: Record<WorkCounterTone, number> = {
    read: 0,
    scan: 0,
    search: 0,
    command: 0,
    edit: 0,
  };
  for (const tool of tools) {
    const tone = counterOf(tool.name);
    if (tone !== undefined) counts[tone] += 1;
  }
  return COUNTER_ORDER.filter((tone) => counts[tone] > 0).map((tone) => ({
    tone,
    count: counts[tone],
    label: COUNTER_LABELS[tone](counts[tone]),
  }));
}

/** The record the trailer speaks for: the last one in progress, else the last one. */
export function currentEntity(scoped: readonly ActivityEntity[]): ActivityEntity | undefined {
  return findLast(scoped, activityIsInProgress) ?? scoped.at(-1);
}

function activityUpdateLabel(entity: Extract<ActivityEntity, { kind: "activity-update" }>) {
  const items = entity.items;
  return (
    items.find((item) => item.status === "in_progress")?.label ??
    items.find((item) => item.status === "pending")?.label ??
    items.at(-1)?.label ??
    entity.title ??
    i18n._(msg`Working`)
  );
}

function planLabel(entity: Extract<ActivityEntity, { kind: "plan" }>) {
  const steps = entity.plan.steps;
  return (
    steps.find((step) => step.status === "in_progress")?.description ??
    steps.find((step) => step.status === "pending")?.description ??
    entity.plan.title ??
    i18n._(msg`Planning`)
  );
}

/** The headline (and second line) of what happens now. */
export function activityThinkingLabel(
  entity: ActivityEntity | undefined,
  locale?: string,
): StatusLine {
  if (entity === undefined) {
    return { status: locale === "tr" ? "Yanıt hazırlanıyor" : i18n._(msg`Preparing response`) };
  }
  switch (entity.kind) {
    case "tool": {
      const display = displayOfTool(entity);
      const detail = displayDetail(display);
      return { status: display.title, ...(detail === undefined ? {} : { detail }) };
    }
    case "activity-update":
      return { status: activityUpdateLabel(entity) };
    case "plan":
      return { status: planLabel(entity) };
    case "cascade-step":
      return {
        status:
          entity.status === "waiting_approval"
            ? i18n._(msg`Waiting for approval: ${entity.stepName}`)
            : entity.stepName,
      };
    case "cascade-flow":
      return { status: i18n._(msg`Completed cascade ${entity.flowId}`) };
  }
}
