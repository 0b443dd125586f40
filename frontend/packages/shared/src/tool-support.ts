// Which of the agent's tools this desktop runs on its own. A name passes only when the core's
// tool runner knows it under exactly that name: the page hands the gateway's name to the core
// unchanged, so an alias the core does not know would pass here and then fail there.
import { normalizeToolName } from "./tool-catalog.js";

/** The tools this desktop runs, in the order the capability views count them. */
export const DESKTOP_STANDALONE_SUPPORTED_TOOLS = [
  "read_file",
  "get_file_info",
  "file_exists",
  "create_file",
  "update_file",
  "list_files",
  "search_in_files",
  "execute_command",
  "run_terminal_command",
  "git_status",
  "git_diff",
  "git_add",
  "git_commit",
  "git_pull",
  "git_push",
  "search_replace",
  "insert_at_line",
  "delete_file",
  "copy_file",
  "move_file",
  "create_directory",
  "delete_directory",
] as const;

/** The aliases of supported tools that the core's runner itself accepts. */
export const DESKTOP_NATIVE_TOOL_ALIASES = ["run_command"] as const;

export type DesktopToolSupportStatus = "supported" | "unsupported";

export interface DesktopStandaloneToolSupport {
  toolName: string;
  normalizedToolName: string;
  status: DesktopToolSupportStatus;
  reason?: string;
}

export interface DesktopToolSupportOptions {
  runtimeCapabilities?: readonly string[];
  clientCapabilities?: readonly string[];
}

export const NO_MCP_HOST_REASON = "Desktop standalone is waiting for a native MCP host.";
export const NO_BROWSER_RUNNER_REASON = "Desktop standalone has no browser runner yet.";
export const NOT_SUPPORTED_REASON =
  "This tool is not supported in standalone desktop agent mode yet.";

const NATIVE_NAMES: ReadonlySet<string> = new Set([
  ...DESKTOP_STANDALONE_SUPPORTED_TOOLS,
  ...DESKTOP_NATIVE_TOOL_ALIASES,
]);

/** Every name that passes the support check on the core's own tool runner. */
export function desktopNativeToolNames(): string[] {
  return [...NATIVE_NAMES];
}

export function getDesktopStandaloneSupportedToolNames(): string[] {
  return [...DESKTOP_STANDALONE_SUPPORTED_TOOLS];
}

function answer(
  toolName: string,
  normalizedToolName: string,
  reason?: string,
): DesktopStandaloneToolSupport {
  return reason === undefined
    ? { toolName, normalizedToolName, status: "supported" }
    : { toolName, normalizedToolName, status: "unsupported", reason };
}

export function getDesktopStandaloneToolSupport(
  toolName: string,
  { runtimeCapabilities = [], clientCapabilities = [] }: DesktopToolSupportOptions = {},
): DesktopStandaloneToolSupport {
  if (toolName.startsWith("mcp:")) {
    const hosted = runtimeCapabilities.includes("workspace_mcp");
    return answer(toolName, "mcp_tool", hosted ? undefined : NO_MCP_HOST_REASON);
  }
  const normalized = normalizeToolName(toolName);
  if (normalized.startsWith("browser_") || normalized === "web_screenshot") {
    const runner =
      runtimeCapabilities.includes("workspace_browser") || clientCapabilities.includes("browser");
    return answer(toolName, normalized, runner ? undefined : NO_BROWSER_RUNNER_REASON);
  }
  if (NATIVE_NAMES.has(toolName)) return answer(toolName, normalized);
  if (normalized === "mcp_tool") return answer(toolName, normalized, NO_MCP_HOST_REASON);
  return answer(toolName, normalized, NOT_SUPPORTED_REASON);
}
