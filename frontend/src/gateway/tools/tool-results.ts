// Turning a tool request's arguments into what the core takes, and the core's answer into what
// the gateway expects: paths made workspace-relative, results reduced to known fields.
import { isObject } from "../../lib/json";
import type { CommandRunStatus } from "../../stores/command-store";

export type ToolArgs = Record<string, unknown>;

/** Argument keys that hold a path, in the order they are checked. */
export const PATH_ARG_KEYS = [
  "path",
  "sourcePath",
  "destinationPath",
  "workingDir",
  "cwd",
] as const;

export const COMMAND_TOOLS: readonly string[] = [
  "execute_command",
  "run_terminal_command",
  "run_command",
];

export function isCommandTool(tool: string): boolean {
  return COMMAND_TOOLS.includes(tool);
}

export function isBrowserTool(tool: string): boolean {
  return tool.startsWith("browser_") || tool === "web_screenshot";
}

/** The first value among the keys that is a text (empty allowed unless nonEmpty). */
export function firstText(args: ToolArgs, keys: readonly string[], nonEmpty = false) {
  for (const key of keys) {
    const value = args[key];
    if (typeof value === "string" && (!nonEmpty || value !== "")) return value;
  }
  return undefined;
}

export function firstFiniteNumber(args: ToolArgs, keys: readonly string[]): number | undefined {
  for (const key of keys) {
    const value = args[key];
    if (typeof value === "number" && Number.isFinite(value)) return value;
  }
  return undefined;
}

/** The shell command a command tool asks for, "" when none. */
export function commandOf(args: ToolArgs): string {
  return firstText(args, ["command", "cmd", "script"], true) ?? "";
}

function rewritePath(value: string, root: string): string {
  const trimmed = value.trim();
  if (trimmed === "" || root === "") return trimmed;
  const forward = trimmed.replace(/\\/g, "/");
  if (forward === root || forward === `${root}/`) return ".";
  if (forward.startsWith(`${root}/`)) return forward.slice(root.length + 1) || ".";
  return trimmed;
}

/** Paths inside the workspace become relative to it; any other path is left for the core. */
export function normalizeWorkspaceToolArgs(args: ToolArgs, workspaceRoot: string): ToolArgs {
  const root = workspaceRoot.trim().replace(/\\/g, "/").replace(/\/+$/, "");
  const rewritten = { ...args };
  for (const key of PATH_ARG_KEYS) {
    const value = args[key];
    if (typeof value === "string") rewritten[key] = rewritePath(value, root);
  }
  return rewritten;
}

type FieldKind = "text" | "number" | "boolean" | "array";
/** A member of a reduced result: its key, its kind, and the value used when it is missing. */
type Field = readonly [key: string, kind: FieldKind, fallback?: unknown];

const COMMAND_FIELDS: readonly Field[] = [
  ["exitCode", "number"],
  ["stdout", "text"],
  ["stderr", "text"],
  ["stdoutTruncated", "boolean"],
  ["stderrTruncated", "boolean"],
  ["timedOut", "boolean"],
  ["cancelled", "boolean"],
  ["durationMs", "number"],
];

const PATH: Field = ["path", "text", ""];

const REDUCTIONS: Readonly<Record<string, readonly Field[]>> = {
  read_file: [PATH, ["content", "text"]],
  get_file_info: [
    PATH,
    ["name", "text"],
    ["type", "text"],
    ["size", "number"],
    ["modified", "text"],
    ["created", "text"],
    ["accessed", "text"],
    ["readonly", "boolean"],
    ["contentPreview", "text"],
  ],
  file_exists: [PATH, ["exists", "boolean", false], ["type", "text"]],
  create_file: [PATH, ["size", "number"]],
  update_file: [PATH, ["size", "number"]],
  list_files: [
    ["path", "text", "."],
    ["files", "array", []],
  ],
  search_in_files: [["matches", "array", []]],
  search_replace: [PATH, ["replacements", "number", 0]],
  insert_at_line: [PATH, ["line", "number"]],
  delete_file: [PATH],
  create_directory: [PATH],
  delete_directory: [PATH],
  copy_file: [
    ["sourcePath", "text"],
    ["destinationPath", "text"],
    ["size", "number"],
  ],
  move_file: [
    ["sourcePath", "text"],
    ["destinationPath", "text"],
    ["size", "number"],
  ],
  execute_command: COMMAND_FIELDS,
  run_terminal_command: COMMAND_FIELDS,
  run_command: COMMAND_FIELDS,
  git_status: [
    ["status", "text", ""],
    ["branch", "text"],
    ["upstream", "text"],
    ["ahead", "number"],
    ["behind", "number"],
    ["isGitRepository", "boolean"],
    ["repositoryRoot", "text"],
    ["message", "text"],
  ],
  git_diff: [["diff", "text", ""]],
  git_add: [["files", "array", []]],
  git_commit: [
    ["commitHash", "text"],
    ["summary", "text"],
  ],
  git_pull: [
    ["stdout", "text"],
    ["stderr", "text"],
  ],
  git_push: [
    ["stdout", "text"],
    ["stderr", "text"],
  ],
};

function hasKind(value: unknown, kind: FieldKind): boolean {
  switch (kind) {
    case "text":
      return typeof value === "string";
    case "number":
      return typeof value === "number" && Number.isFinite(value);
    case "boolean":
      return typeof value === "boolean";
    case "array":
      return Array.isArray(value);
  }
}

/** The result reduced to the members the gateway expects for the tool, after `success` true. */
export function normalizeToolResult(tool: string, result: unknown): unknown {
  const fields = Object.hasOwn(REDUCTIONS, tool) ? REDUCTIONS[tool] : undefined;
  if (fields === undefined) return result;
  const source = isObject(result) ? result : {};
  const reduced: Record<string, unknown> = { success: true };
  for (const [key, kind, fallback] of fields) {
    const value = source[key];
    if (hasKind(value, kind)) reduced[key] = value;
    else if (fallback !== undefined) reduced[key] = fallback;
  }
  // Counted as the page counts text, in UTF-16 code units.
  if (tool === "read_file" && typeof reduced.content === "string") {
    reduced.size = reduced.content.length;
  }
  return reduced;
}

/** The final state of a command run, from its reduced result and the call's answer. */
export function commandRunStatus(
  result: Record<string, unknown>,
  success: boolean,
  error: string | undefined,
): Exclude<CommandRunStatus, "running"> {
  if (result.cancelled === true) return "cancelled";
  if (result.timedOut === true) return "timed_out";
  if (!success) return error?.toLowerCase().includes("cancel") === true ? "cancelled" : "failed";
  return result.exitCode === undefined || result.exitCode === 0 ? "completed" : "failed";
}
