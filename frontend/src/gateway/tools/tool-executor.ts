// One tool request of the gateway turned into one answer: the desktop's own checks (support,
// open workspace, security policy, permission mode and approval) before the core is asked,
// then the run and the answer reduced to what the gateway expects. Refusals and failures are
// answers with success false; nothing here throws for them.
import {
  approvalDecisionForTool,
  getDesktopStandaloneToolSupport,
  getSensitiveCommandReason,
  getSensitivePathReason,
  type ApprovalPolicyDecision,
  type PermissionMode,
} from "@quorvantel/shared";
import { DESKTOP_RUNTIME_CAPABILITIES } from "../../config/runtime-capabilities";
import { showSystemNotice } from "../system-notices";
import { workspacePathOf } from "../workspace-identity";
import { useSessionStore } from "../../stores/session-store";
import { execTool, type ToolExecResult } from "../../lib/exec-tool";
import { isObject } from "../../lib/json";
import { waitForGatewayApproval, type ApprovalOutcome } from "./approval-wait";
import { browserToolRunner } from "./browser-tool-runner";
import {
  addToolApprovalCard,
  toolApprovalSettled,
  type ApprovalSettlement,
} from "./tool-approval-items";
import {
  failedResponse,
  withRouting,
  type ToolCallRequest,
  type ToolCallResponse,
} from "./tool-call-types";
import { finishToolExecution, startToolExecution } from "./tool-execution-effects";
import {
  commandOf,
  isBrowserTool,
  isCommandTool,
  normalizeToolResult,
  normalizeWorkspaceToolArgs,
  PATH_ARG_KEYS,
} from "./tool-results";
import { errorMessage } from "../../lib/failure-text";

export const NO_WORKSPACE_ERROR = "no workspace is open on the desktop";
export const USER_REJECTED_ERROR = "user rejected the tool call on desktop";
export const COMMAND_CANCELLED_ERROR = "command cancelled on desktop";

export interface ToolExecutorDeps {
  getWorkspacePath: () => string | null;
  getPermissionMode: () => PermissionMode;
  exec: typeof execTool;
  getRuntimeCapabilities: () => readonly string[];
  executeBrowserTool: (request: ToolCallRequest, workspace: string) => Promise<ToolCallResponse>;
  waitForApproval: (request: ToolCallRequest) => Promise<ApprovalOutcome>;
  onApprovalEnqueued?: (request: ToolCallRequest, workspace: string) => void;
  onApprovalResolved?: (request: ToolCallRequest, settled: ApprovalSettlement) => void;
  onExecutionStarted: (request: ToolCallRequest) => void;
  onExecutionFinished: (
    request: ToolCallRequest,
    response: ToolCallResponse,
    result: Record<string, unknown>,
  ) => void;
  decideApproval: (tool: string, mode: PermissionMode) => ApprovalPolicyDecision;
}

/**
 * The capabilities whose runners really exist on the tool road: MCP tools run through the
 * gateway's MCP requests, not here, and browser tools only once a browser runner is in place.
 */
function runnableCapabilities(): readonly string[] {
  return DESKTOP_RUNTIME_CAPABILITIES.filter((capability) => {
    if (capability === "workspace_mcp") return false;
    if (capability === "workspace_browser") return browserToolRunner() !== null;
    return true;
  });
}

function runBrowserTool(request: ToolCallRequest, workspace: string): Promise<ToolCallResponse> {
  const runner = browserToolRunner();
  if (runner === null) throw new Error("no browser runner is installed on this desktop");
  return runner(request, workspace);
}

const DEFAULT_DEPS: ToolExecutorDeps = {
  getWorkspacePath: () => workspacePathOf(useSessionStore.getState().workspace),
  getPermissionMode: () => useSessionStore.getState().permissionMode,
  exec: execTool,
  getRuntimeCapabilities: runnableCapabilities,
  executeBrowserTool: runBrowserTool,
  waitForApproval: waitForGatewayApproval,
  onApprovalEnqueued: (request, workspace) => void addToolApprovalCard(request, workspace),
  onApprovalResolved: toolApprovalSettled,
  onExecutionStarted: startToolExecution,
  onExecutionFinished: finishToolExecution,
  decideApproval: approvalDecisionForTool,
};

function supportRefusal(request: ToolCallRequest, deps: ToolExecutorDeps): string | null {
  const support = getDesktopStandaloneToolSupport(request.tool, {
    runtimeCapabilities: deps.getRuntimeCapabilities(),
  });
  if (support.status === "supported") return null;
  const reason = support.reason === undefined ? "" : ` (${support.reason})`;
  return `unsupported tool on desktop: ${request.tool}${reason}`;
}

function policyRefusal({ tool, args }: ToolCallRequest): string | null {
  for (const key of PATH_ARG_KEYS) {
    const value = args[key];
    if (typeof value !== "string" || value.trim() === "") continue;
    const reason = getSensitivePathReason(value);
    if (reason !== null) {
      return `tool is blocked by desktop security policy: ${key} references a protected path (${reason})`;
    }
  }
  if (!isCommandTool(tool)) return null;
  const reason = getSensitiveCommandReason(commandOf(args));
  return reason === null ? null : `command is blocked by desktop security policy: ${reason}`;
}

function blocked(request: ToolCallRequest, error: string): ToolCallResponse {
  showSystemNotice({ variant: "error", text: `Blocked ${request.tool}: ${error}` });
  return failedResponse(request.requestId, error);
}

/** The permission mode's verdict: null to go on, else the refusal. */
async function permissionRefusal(
  request: ToolCallRequest,
  workspace: string,
  deps: ToolExecutorDeps,
): Promise<ToolCallResponse | null> {
  let decision = deps.decideApproval(request.tool, deps.getPermissionMode());
  if (decision === "ask" && request.preApproved) decision = "auto_approve";
  if (decision === "auto_approve") return null;
  if (decision === "deny") {
    return blocked(
      request,
      `tool is blocked by the current desktop permission mode: ${request.tool}`,
    );
  }
  deps.onApprovalEnqueued?.(request, workspace);
  let settled: ApprovalSettlement;
  try {
    const outcome = await deps.waitForApproval(request);
    settled =
      outcome === "approve"
        ? { status: "approved" }
        : { status: "rejected", error: USER_REJECTED_ERROR };
  } catch (error) {
    settled = { status: "failed", error: `approval flow error: ${errorMessage(error)}` };
  }
  deps.onApprovalResolved?.(request, settled);
  return settled.status === "approved" ? null : failedResponse(request.requestId, settled.error);
}

function timedOutError(result: Record<string, unknown>): string {
  const duration = result.durationMs;
  return typeof duration === "number" && duration !== 0
    ? `command timed out on desktop after ${duration}ms`
    : "command timed out on desktop";
}

/** The answer for a finished native run. */
export function responseFromResult(tool: string, requestId: string, native: ToolExecResult) {
  if (!native.success) {
    const error = native.error !== undefined && native.error !== "" ? native.error : undefined;
    return failedResponse(requestId, error ?? "tool execution failed");
  }
  const result = normalizeToolResult(tool, native.result);
  const answer: ToolCallResponse = { type: "tool_call_response", requestId, success: true, result };
  if (!isCommandTool(tool) || !isObject(result)) return answer;
  if (result.cancelled === true) {
    return { ...answer, success: false, error: COMMAND_CANCELLED_ERROR, result };
  }
  if (result.timedOut === true) {
    return { ...answer, success: false, error: timedOutError(result), result };
  }
  return answer;
}

async function runNative(
  request: ToolCallRequest,
  workspace: string,
  deps: ToolExecutorDeps,
): Promise<ToolCallResponse> {
  const args = normalizeWorkspaceToolArgs(request.args, workspace);
  let native: ToolExecResult;
  try {
    native = await deps.exec(workspace, request.tool, args, request.requestId);
  } catch (error) {
    return failedResponse(request.requestId, `native invoke failed: ${errorMessage(error)}`);
  }
  return responseFromResult(request.tool, request.requestId, native);
}

async function runBrowser(
  request: ToolCallRequest,
  workspace: string,
  deps: ToolExecutorDeps,
): Promise<ToolCallResponse> {
  try {
    return await deps.executeBrowserTool(request, workspace);
  } catch (error) {
    return failedResponse(
      request.requestId,
      `desktop browser runtime failed: ${errorMessage(error)}`,
    );
  }
}

/** Checks and runs one request; answers the response without sending it. */
export async function handleToolCallRequest(
  request: ToolCallRequest,
  overrides: Partial<ToolExecutorDeps> = {},
): Promise<ToolCallResponse> {
  const deps = { ...DEFAULT_DEPS, ...overrides };
  const refuse = (error: string) => withRouting(failedResponse(request.requestId, error), request);
  const unsupported = supportRefusal(request, deps);
  if (unsupported !== null) return refuse(unsupported);
  const workspace = deps.getWorkspacePath();
  if (workspace === null) return refuse(NO_WORKSPACE_ERROR);
  const policy = policyRefusal(request);
  if (policy !== null) return withRouting(blocked(request, policy), request);
  const permission = await permissionRefusal(request, workspace, deps);
  if (permission !== null) return withRouting(permission, request);

  deps.onExecutionStarted(request);
  const response = isBrowserTool(request.tool)
    ? await runBrowser(request, workspace, deps)
    : await runNative(request, workspace, deps);
  const result = isObject(response.result) ? response.result : {};
  deps.onExecutionFinished(request, response, result);
  return withRouting(response, request);
}
