// The handlers of the tool family's places: tool requests and their cancels (the shell and
// git-status relays have their own module).
import type { GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { cancelTool } from "../../lib/exec-tool";
import { isObject } from "../../lib/json";
import { applyToolLifecycleStatus, upsertToolLifecycleActivity } from "./tool-activity";
import { dispatchToolCall, sendToolMessage } from "./tool-call-dispatch";
import type { ToolCallRequest } from "./tool-call-types";

function text(record: GatewayRecord, key: string): string | undefined {
  const value = record[key];
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** The request the record asks for, or null when it names no tool or no requestId. */
export function toolCallRequestOf(record: GatewayRecord): ToolCallRequest | null {
  const tool = text(record, "tool");
  const requestId = text(record, "requestId");
  if (tool === undefined || requestId === undefined) return null;
  const conversationId = text(record, "conversationId");
  const targetSession = text(record, "targetSession");
  return {
    type: "tool_call_request",
    tool,
    args: isObject(record.args) ? record.args : {},
    requestId,
    ...(conversationId === undefined ? {} : { conversationId }),
    ...(targetSession === undefined ? {} : { targetSession }),
    preApproved: record.preApproved === true,
  };
}

/**
 * The request's own fields for its activity entry: the message body it was flattened from is
 * the request, not a result to preview.
 */
function activityRecord(record: GatewayRecord): GatewayRecord {
  const own = { ...record };
  delete own.data;
  delete own.payload;
  return own;
}

/** The record the activity entry of a finished call is keyed by: the requestId. */
function completionRecord(record: GatewayRecord, request: ToolCallRequest, error?: string) {
  return { ...activityRecord(record), toolId: request.requestId, toolName: request.tool, error };
}

export async function handleToolRequest({ record }: RoutedMessage): Promise<void> {
  const request = toolCallRequestOf(record);
  if (request === null) return;
  upsertToolLifecycleActivity(activityRecord(record), "running");
  const response = await dispatchToolCall(request);
  if (response === undefined) return;
  applyToolLifecycleStatus(
    completionRecord(record, request, response.error),
    response.success ? "completed" : "failed",
  );
}

/** The activity entry of a request whose handler failed. */
export function toolRequestFailed({ record }: RoutedMessage, errorText: string): void {
  const request = toolCallRequestOf(record);
  if (request !== null)
    applyToolLifecycleStatus(completionRecord(record, request, errorText), "failed");
}

export function handleToolCancel({ record }: RoutedMessage): void {
  const requestId = text(record, "requestId");
  if (requestId === undefined) return;
  const message = typeof record.reason === "string" ? record.reason : "Tool call cancelling";
  // Calls into the core wait for a later turn, outside the relay's own callback.
  setTimeout(() => {
    sendToolMessage("tool_call_progress", {
      requestId,
      status: "cancelling",
      message,
      timestamp: Date.now(),
      // A lost progress report is not repeated; the response still goes.
    }).catch(() => undefined);
    // "command process not found" for a run that already ended: nothing to do.
    cancelTool(requestId).catch(() => undefined);
  }, 0);
}
