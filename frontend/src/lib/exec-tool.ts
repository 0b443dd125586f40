// The page's wrappers of the core's tool runner: one tool inside the workspace, answered as a
// ToolExecResult. A failed tool resolves with success false; only a call the core could not
// take at all rejects.
import { invoke } from "./native";

export interface ToolExecResult {
  success: boolean;
  result?: unknown;
  error?: string;
}

export function execTool(
  workspace: string,
  name: string,
  args: Record<string, unknown>,
  requestId = "",
): Promise<ToolExecResult> {
  return invoke<ToolExecResult>("exec_tool", { workspace, name, args, requestId });
}

/** Stops the shell command running under the tool call's requestId. */
export function cancelTool(requestId: string): Promise<ToolExecResult> {
  return invoke<ToolExecResult>("cancel_tool", { requestId });
}
