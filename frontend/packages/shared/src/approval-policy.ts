// How a tool request is decided: its approval category, the permission mode the user chose,
// and the risk shown beside an approval. Pure rules; the tool-request handler applies them.
import { getToolCatalogEntry, normalizeToolName } from "./tool-catalog.js";

export const PERMISSION_MODES = ["ask", "auto_read", "auto_run", "plan"] as const;
export type PermissionMode = (typeof PERMISSION_MODES)[number];
export const DEFAULT_PERMISSION_MODE: PermissionMode = "ask";

export function isPermissionMode(value: unknown): value is PermissionMode {
  return (
    typeof value === "string" && (PERMISSION_MODES as readonly string[]).includes(value.trim())
  );
}

/** The trimmed mode, or the fallback for anything that is not one. */
export function normalizePermissionMode(
  value: unknown,
  fallback: PermissionMode = DEFAULT_PERMISSION_MODE,
): PermissionMode {
  return isPermissionMode(value) ? (value.trim() as PermissionMode) : fallback;
}

export type ApprovalCategory =
  "read" | "write" | "execute" | "browser" | "mcp" | "safe" | "unknown";
export type ApprovalPolicyDecision = "auto_approve" | "ask" | "deny";
/** The categories approved without asking. */
export type AutoApprovePolicy = ReadonlySet<ApprovalCategory>;

export const DEFAULT_TOOL_APPROVAL_POLICY: AutoApprovePolicy = new Set(["read", "safe"]);

/** Consulted before the catalogue. */
export const OVERRIDE_CATEGORY_BY_TOOL: Readonly<Record<string, ApprovalCategory>> = {
  git_status: "read",
  git_diff: "read",
  git_add: "write",
  git_commit: "write",
  git_pull: "write",
  git_push: "write",
  run_terminal_command: "execute",
  run_command: "execute",
  execute_command: "execute",
};

const SCOPE_CATEGORIES: readonly ApprovalCategory[] = [
  "read",
  "write",
  "browser",
  "mcp",
  "execute",
  "safe",
];

function override(name: string): ApprovalCategory | undefined {
  return Object.hasOwn(OVERRIDE_CATEGORY_BY_TOOL, name)
    ? OVERRIDE_CATEGORY_BY_TOOL[name]
    : undefined;
}

export function categoryForTool(tool: string): ApprovalCategory {
  const decided = override(normalizeToolName(tool)) ?? override(tool);
  if (decided !== undefined) return decided;
  const scope = getToolCatalogEntry(tool)?.permissionScope;
  return SCOPE_CATEGORIES.find((category) => category === scope) ?? "unknown";
}

export function shouldAutoApproveTool(
  tool: string,
  policy: AutoApprovePolicy = DEFAULT_TOOL_APPROVAL_POLICY,
): boolean {
  const category = categoryForTool(tool);
  return category !== "unknown" && policy.has(category);
}

export function approvalDecisionForTool(
  tool: string,
  mode: PermissionMode = DEFAULT_PERMISSION_MODE,
  policy: AutoApprovePolicy = DEFAULT_TOOL_APPROVAL_POLICY,
): ApprovalPolicyDecision {
  if (categoryForTool(tool) === "unknown") return mode === "ask" ? "ask" : "deny";
  if (mode === "auto_run") return "auto_approve";
  if (shouldAutoApproveTool(tool, policy)) return "auto_approve";
  if (mode === "auto_read" || mode === "plan") return "deny";
  return "ask";
}

export type RiskLevel = "safe" | "moderate" | "danger";

type RiskRule = readonly [RegExp, string];

/**
 * A database client and, later in the same step (no "|" or ";" between), the statement. The
 * step up to its first client is taken inside a lookahead, which is never re-entered, so a long
 * step full of client names is scanned once instead of once per name.
 */
function inOneStepAfterClient(statement: string): RegExp {
  return new RegExp(
    `(?:^|[|;])(?=([^|;]*?\\b(?:psql|sqlite3|mysql)\\b))\\1(?=[^|;]*?\\b${statement}\\b)`,
    "i",
  );
}

export const DANGER_COMMAND_PATTERNS: readonly RiskRule[] = [
  [/\brm\s+-[rRf]+\b/, "Runs rm -rf"],
  [/\brmdir\b/, "Removes a directory"],
  [/\bsudo\b/, "Elevates with sudo"],
  [/\bchmod\s+777\b/, "Opens permissions to chmod 777"],
  [/\bgit\s+push\s+--force\b/, "Force-pushes to remote"],
  [/\bgit\s+reset\s+--hard\b/, "Hard-resets git history"],
  [/\bmkfs\b/, "Reformats a filesystem"],
  [/\bdd\s+if=/, "Raw disk write via dd"],
  [/>\s*\/dev\//, "Writes to /dev/*"],
  [inOneStepAfterClient("DROP\\s+TABLE"), "Drops a database table"],
  [inOneStepAfterClient("DELETE\\s+FROM"), "Deletes database rows"],
];

export const DANGER_PATH_PATTERNS: readonly RiskRule[] = [
  [
    /(?:^|[/\\])\.env(?:$|[/\\\s]|\.local|\.development|\.production|\.prod|\.staging|\.test)/,
    "Touches .env",
  ],
  [/(?:^|\/|\\)\.ssh(?:\/|$|\\)/, "Touches ~/.ssh"],
  [/\bid_rsa\b/, "Touches an SSH private key"],
  [/^\/etc\//, "Touches /etc"],
  [/^\/var\//, "Touches /var"],
  [/^\/root\//, "Touches /root"],
  [/^\/System\//, "Touches /System"],
  [/^\/private\/etc\//, "Touches /private/etc"],
];

/** Argument keys that name a path, a command, for the risk shown to the user. */
export const RISK_PATH_KEYS = [
  "path",
  "sourcePath",
  "source_path",
  "destinationPath",
  "destination_path",
  "cwd",
  "workingDir",
  "working_dir",
] as const;
export const RISK_COMMAND_KEYS = ["command", "cmd", "script"] as const;
const EXECUTE_TOOLS = ["execute_command", "run_command", "run_terminal_command"];
const DELETE_REASONS: Readonly<Record<string, string>> = {
  delete_file: "Deletes a file",
  delete_directory: "Deletes a directory",
};

type ToolArgs = Readonly<Record<string, unknown>>;

function nonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** The first non-empty text among the keys, or undefined. */
export function firstTextArg(args: ToolArgs, keys: readonly string[]): string | undefined {
  for (const key of keys) {
    const value = args[key];
    if (nonEmptyText(value)) return value;
  }
  return undefined;
}

function firstReason(rules: readonly RiskRule[], text: string): string | null {
  return rules.find(([pattern]) => pattern.test(text))?.[1] ?? null;
}

/** Why a request is dangerous, or null. The tool name is taken as given. */
export function dangerReason(toolName: string, args: ToolArgs): string | null {
  if (Object.hasOwn(DELETE_REASONS, toolName)) return DELETE_REASONS[toolName] ?? null;
  if (
    toolName === "git_push" &&
    (args.forceWithLease === true || args.force_with_lease === true || args.force === true)
  ) {
    return "Force-pushes to remote";
  }
  if (EXECUTE_TOOLS.includes(toolName)) {
    const command = firstTextArg(args, RISK_COMMAND_KEYS);
    const reason = command === undefined ? null : firstReason(DANGER_COMMAND_PATTERNS, command);
    if (reason !== null) return reason;
  }
  for (const key of RISK_PATH_KEYS) {
    const value = args[key];
    if (!nonEmptyText(value)) continue;
    const reason = firstReason(DANGER_PATH_PATTERNS, value);
    if (reason !== null) return reason;
  }
  return null;
}

export function riskLevel(toolName: string, args: ToolArgs): RiskLevel {
  if (dangerReason(toolName, args) !== null) return "danger";
  const category = categoryForTool(toolName);
  return category === "write" || category === "execute" ? "moderate" : "safe";
}
