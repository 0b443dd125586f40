// The page's wrapper of the core's tool runner: one tool inside the workspace, answered as a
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
