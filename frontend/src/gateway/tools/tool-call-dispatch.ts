// The gateway's tool requests as the dispatcher hands them over: each requestId is run once
// (a repeat while it runs is ignored, a repeat after the answer gets the same answer again),
// with a "started" report, a "still_running" report every 15 s, and one answer at the end.
import type { OutboundType } from "@quorvantel/shared";
import { wsSend } from "../ws-commands";
import { routingOf, type ToolCallRequest, type ToolCallResponse } from "./tool-call-types";
import { handleToolCallRequest } from "./tool-executor";

export const TOOL_CALL_RESPONSE_CACHE_TTL_MS = 600_000;
export const TOOL_CALL_HEARTBEAT_INTERVAL_MS = 15_000;

type ToolCallExecution =
  | { state: "executing"; startedAt: number }
  | { state: "responded"; respondedAt: number; response: ToolCallResponse };

const toolCallExecutions = new Map<string, ToolCallExecution>();

export type ProgressStatus = "started" | "running" | "still_running" | "cancelling";

/** Sends one message of the tools family, its fields flat after its type. */
export function sendToolMessage(type: OutboundType, fields: object): Promise<void> {
  return wsSend(JSON.stringify({ type, ...fields }));
}

/** A progress report; a failed send never fails the call. */
export function sendToolProgress(
  fields: { requestId: string; conversationId?: string; targetSession?: string },
  status: ProgressStatus,
  message: string,
): Promise<void> {
  return sendToolMessage("tool_call_progress", {
    requestId: fields.requestId,
    ...routingOf(fields),
    status,
    message,
    timestamp: Date.now(),
  }).catch(() => undefined);
}

function sendResponse(response: ToolCallResponse): Promise<void> {
  return sendToolMessage(response.type, response).catch((error: unknown) => {
    // The gateway's own time-out ends the call there; the answer stays for a repeat.
    console.warn(`[tools] could not send the answer of ${response.requestId}`, error);
  });
}

function pruneExecutions(now: number): void {
  for (const [requestId, execution] of toolCallExecutions) {
    const since = execution.state === "executing" ? execution.startedAt : execution.respondedAt;
    if (now - since > TOOL_CALL_RESPONSE_CACHE_TTL_MS) toolCallExecutions.delete(requestId);
  }
}

/**
 * Runs a request once per requestId and sends its answer; answers the response sent, or
 * undefined when the request was ignored as a repeat of one still running.
 */
export async function dispatchToolCall(
  request: ToolCallRequest,
): Promise<ToolCallResponse | undefined> {
  pruneExecutions(Date.now());
  const known = toolCallExecutions.get(request.requestId);
  if (known?.state === "executing") {
    console.warn(`[tools] ${request.requestId} is already running; the repeat is ignored`);
    return undefined;
  }
  if (known?.state === "responded") {
    await sendResponse(known.response);
    return known.response;
  }
  toolCallExecutions.set(request.requestId, { state: "executing", startedAt: Date.now() });
  await sendToolProgress(request, "started", `${request.tool} started`);
  const heartbeat = setInterval(() => {
    void sendToolProgress(request, "still_running", `${request.tool} still_running`);
  }, TOOL_CALL_HEARTBEAT_INTERVAL_MS);
  let response: ToolCallResponse;
  try {
    response = await handleToolCallRequest(request);
  } catch (error) {
    toolCallExecutions.delete(request.requestId);
    throw error;
  } finally {
    clearInterval(heartbeat);
  }
  toolCallExecutions.set(request.requestId, {
    state: "responded",
    respondedAt: Date.now(),
    response,
  });
  await sendResponse(response);
  return response;
}

/** Forgets every request (tests start from an empty table). */
export function clearToolCallExecutions(): void {
  toolCallExecutions.clear();
}
