// The gateway's two older request forms that end in a local tool run: one shell command, and
// the workspace's git status. Each runs through the tool-request handler with every check that
// applies there, and answers in its own reply format. Neither is de-duplicated nor reported.
import type { GatewayRecord } from "../gateway-record";
import { isObject } from "../../lib/json";
import type { ToolCallRequest, ToolCallResponse } from "./tool-call-types";
import { sendToolMessage } from "./tool-call-dispatch";
import { handleToolCallRequest } from "./tool-executor";
import { errorMessage } from "../../lib/failure-text";

export const MISSING_COMMAND_ERROR = "Missing command for terminal operation";

function text(record: GatewayRecord, key: string): string | undefined {
  const value = record[key];
  return typeof value === "string" && value !== "" ? value : undefined;
}

function finite(value: unknown): number | undefined {
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

function routing(record: GatewayRecord) {
  const conversationId = text(record, "conversationId");
  const targetSession = text(record, "targetSession");
  return {
    ...(conversationId === undefined ? {} : { conversationId }),
    ...(targetSession === undefined ? {} : { targetSession }),
  };
}

function logSendFailure(type: string) {
  return (error: unknown) => console.warn(`[tools] could not send ${type}`, error);
}

/** Sends the shell answer, its fields both at the top level and under `data`. */
export function sendTerminalOperationResponse(
  requestId: string,
  response: ToolCallResponse,
): Promise<void> {
  const result = isObject(response.result) ? response.result : {};
  const exitCode = finite(result.exitCode) ?? (response.success ? 0 : 1);
  const fields = {
    requestId,
    success: response.success,
    stdout: typeof result.stdout === "string" ? result.stdout : "",
    stderr: typeof result.stderr === "string" ? result.stderr : "",
    exitCode,
    executionTime: finite(result.durationMs) ?? 0,
    ...(typeof result.command === "string" ? { command: result.command } : {}),
    ...(response.error === undefined ? {} : { error: response.error }),
  };
  return sendToolMessage("terminal_operation_response", { ...fields, data: fields });
}

function terminalRequest(record: GatewayRecord, requestId: string, command: string) {
  const cwd = text(record, "cwd");
  const timeout = finite(record.timeout) ?? finite(record.timeoutMs);
  const request: ToolCallRequest = {
    type: "tool_call_request",
    tool: "execute_command",
    args: {
      command,
      ...(cwd === undefined ? {} : { cwd }),
      // 0 leaves the runner's own default.
      ...(timeout === undefined || timeout === 0 ? {} : { timeoutMs: timeout }),
      ...(isObject(record.env) ? { env: record.env } : {}),
    },
    requestId,
    ...routing(record),
    preApproved: record.preApproved === true,
  };
  return request;
}

export async function handleTerminalOperationRequest(record: GatewayRecord): Promise<void> {
  const requestId = text(record, "requestId") ?? "unknown";
  let response: ToolCallResponse;
  try {
    const command = text(record, "command");
    response =
      command === undefined
        ? { type: "tool_call_response", requestId, success: false, error: MISSING_COMMAND_ERROR }
        : await handleToolCallRequest(terminalRequest(record, requestId, command));
  } catch (error) {
    response = {
      type: "tool_call_response",
      requestId,
      success: false,
      error: errorMessage(error),
    };
  }
  await sendTerminalOperationResponse(requestId, response).catch(
    logSendFailure("terminal_operation_response"),
  );
}

export interface GitStatusChange {
  status: string;
  path: string;
}

/** The entries of git's short status text, one per non-empty line. */
export function parseGitStatusChanges(status: string): GitStatusChange[] {
  return status
    .split("\n")
    .map((line) => line.trimEnd())
    .filter((line) => line !== "")
    .map((line) => ({
      status: line.slice(0, 2).trim() || "??",
      path: line.slice(3).trim() || line,
    }));
}

function gitStatusData(requestId: string, response: ToolCallResponse) {
  const result = isObject(response.result) ? response.result : {};
  const rawStatus = typeof result.status === "string" ? result.status : "";
  return {
    requestId,
    success: response.success,
    ...(typeof result.branch === "string" ? { branch: result.branch } : {}),
    changes: parseGitStatusChanges(rawStatus),
    rawStatus,
    ...(response.error === undefined ? {} : { error: response.error }),
  };
}

export async function handleGitStatusRequest(record: GatewayRecord): Promise<void> {
  let data: Record<string, unknown>;
  try {
    const requestId = text(record, "requestId") ?? crypto.randomUUID();
    const response = await handleToolCallRequest({
      type: "tool_call_request",
      tool: "git_status",
      args: {},
      requestId,
      ...routing(record),
      preApproved: true,
    });
    data = gitStatusData(requestId, response);
  } catch (error) {
    data = {
      requestId: text(record, "requestId") ?? "unknown",
      success: false,
      error: errorMessage(error),
    };
  }
  await sendToolMessage("git.status.result", { data }).catch(logSendFailure("git.status.result"));
}
