// The page's wrappers of the core's MCP commands. A command's error text rejects the promise.
import { invoke } from "./native";

/** One MCP server's configuration, as the core takes it. */
export interface McpServerConfig {
  serverId: string;
  command: string;
  args: string[];
  env: Record<string, string>;
  source?: "catalog" | "allowlist" | "local";
  trusted: boolean;
  localApprovalGranted: boolean;
}

/** What a started server offers. */
export interface McpCatalog {
  tools: unknown[];
  resources: unknown[];
  prompts: unknown[];
  protocolVersion?: string | null;
  transport: string;
  featureSupport: { tools: boolean; resources: boolean; prompts: boolean };
}

export interface McpStartResult {
  serverId: string;
  catalog: McpCatalog;
}

export function mcpStartServer(config: McpServerConfig): Promise<McpStartResult> {
  return invoke<McpStartResult>("mcp_start_server", { config });
}

export async function mcpStopServer(serverId: string): Promise<void> {
  await invoke("mcp_stop_server", { serverId });
}

/** The tool's result, as the server gave it. */
export function mcpExecuteTool(
  serverId: string,
  toolName: string,
  args: unknown,
): Promise<unknown> {
  return invoke("mcp_execute_tool", { serverId, toolName, args });
}
