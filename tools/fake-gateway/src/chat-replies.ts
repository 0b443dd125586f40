// The agent's side of a chat as the fake gateway plays it: a streamed reply (start, chunks, then
// a completion with totals, routing and context usage, or an error with a code), the gateway's
// two questions about the desktop's conversations, and a chat turn another of the user's devices
// asks the desktop to run; each request awaits its answer.
import { randomUUID } from "node:crypto";
import type { GatewayFrame } from "@quorvantel/shared";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

export interface ReplyCompletion {
  /** The reply's final text; the chunks joined when absent. */
  fullResponse?: string;
  totalTokens?: number;
  cost?: number;
  surfaceMode?: string;
  executionRoute?: string;
  workflowPhase?: string;
  modelTier?: string;
  routingReason?: string;
  contextUsage?: JsonObject;
}

export interface StreamReplyOptions {
  /** The reply's id; a fresh one when absent. */
  messageId?: string;
  conversationId?: string;
  model?: string;
  chunks: string[];
  /** Overrides of the completion's fields. */
  completion?: ReplyCompletion;
  /** Ends the reply with this error instead of a completion. */
  error?: { code?: string; message?: string };
  /** Sends to this connection only. */
  connection?: number;
}

const MODEL = "quor-scripted-1";

/** A plausible report of the context window after a short exchange. */
function contextUsageFor(model: string, usedTokens: number): JsonObject {
  const budgetTokens = 200_000;
  return {
    usedTokens,
    budgetTokens,
    percent: Math.round((usedTokens / budgetTokens) * 1000) / 10,
    model,
    provider: "quorvantel",
    state: "ok",
    segments: {
      systemPrompt: Math.round(usedTokens * 0.4),
      tools: Math.round(usedTokens * 0.2),
      history: Math.round(usedTokens * 0.3),
      currentTurn:
        usedTokens -
        Math.round(usedTokens * 0.4) -
        Math.round(usedTokens * 0.2) -
        Math.round(usedTokens * 0.3),
    },
  };
}

/** The frames of one streamed reply, in the order the gateway sends them. */
export function streamReplyFrames(options: StreamReplyOptions): {
  messageId: string;
  frames: GatewayFrame[];
} {
  const messageId = options.messageId ?? randomUUID();
  const model = options.model ?? MODEL;
  const ids = {
    messageId,
    ...(options.conversationId === undefined ? {} : { conversationId: options.conversationId }),
  };
  const frames: GatewayFrame[] = [
    { type: "stream_start", data: { ...ids, model } },
    ...options.chunks.map((text) => ({ type: "stream_token", data: { ...ids, text } })),
  ];
  if (options.error !== undefined) {
    frames.push({ type: "stream_error", data: { ...ids, ...options.error } });
    return { messageId, frames };
  }
  const fullResponse = options.chunks.join("");
  const totalTokens = 1200 + Math.ceil(fullResponse.length / 4);
  frames.push({
    type: "stream_complete",
    data: {
      ...ids,
      model,
      fullResponse,
      totalTokens,
      cost: Math.round(totalTokens * 0.3) / 100_000,
      surfaceMode: "chat",
      executionRoute: "FAST",
      workflowPhase: "analyze",
      modelTier: "simple",
      routingReason: "scripted reply",
      contextUsage: contextUsageFor(model, totalTokens),
      ...options.completion,
    },
  });
  return { messageId, frames };
}

/** Streams one reply; answers its id. */
export function streamReply(
  gateway: Pick<FakeGateway, "send">,
  options: StreamReplyOptions,
): string {
  const { messageId, frames } = streamReplyFrames(options);
  for (const frame of frames) gateway.send(frame, { connection: options.connection });
  return messageId;
}

export type ConversationRequestType = "get_conversation_history" | "get_conversation";

const ANSWER_TYPES: Record<ConversationRequestType, string> = {
  get_conversation_history: "conversation_history_response",
  get_conversation: "conversation_response",
};

export interface ConversationRequest {
  type: ConversationRequestType;
  /** The request's fields besides its id: `limit`, `workspaceId`, `conversationId`. */
  data?: JsonObject;
  requestId?: string;
  connection?: number;
  timeoutMs?: number;
}

/** The `data` of the desktop's answer, which must be an object. */
function answerData(answer: GatewayFrame): JsonObject {
  if (!isObject(answer.data)) throw new Error(`${answer.type} carries no data object`);
  return answer.data;
}

/** Asks the desktop about its conversations and resolves with the `data` of its answer. */
export async function requestConversations(
  gateway: Pick<FakeGateway, "request">,
  request: ConversationRequest,
): Promise<JsonObject> {
  const requestId = request.requestId ?? randomUUID();
  const answer = await gateway.request(
    { type: request.type, data: { ...request.data, requestId } },
    {
      connection: request.connection,
      timeoutMs: request.timeoutMs,
      answerType: ANSWER_TYPES[request.type],
    },
  );
  return answerData(answer);
}

export interface MobileCommand {
  /** The chat turn the desktop runs on behalf of another of the user's devices. */
  command: string;
  /** The gateway id of the desktop's open workspace ("desktop:" and its path). */
  workspaceId: string;
  requestId?: string;
  conversationId?: string;
  /** The runtime session that should run it; every desktop when absent. */
  targetSession?: string;
  connection?: number;
  timeoutMs?: number;
}

/**
 * Sends `execute_mobile_command` and resolves with the `data` of the desktop's
 * `command_execution_result` ({requestId, success, result or error, ...}). The desktop's own
 * turn carries the same request id, so only the result's type is taken for the answer.
 */
export async function runMobileCommand(
  gateway: Pick<FakeGateway, "request">,
  mobile: MobileCommand,
): Promise<JsonObject> {
  const { command, workspaceId, conversationId, targetSession } = mobile;
  const data = {
    command,
    workspaceId,
    requestId: mobile.requestId ?? randomUUID(),
    ...(conversationId === undefined ? {} : { conversationId }),
    ...(targetSession === undefined ? {} : { targetSession }),
  };
  const answer = await gateway.request(
    { type: "execute_mobile_command", data },
    {
      connection: mobile.connection,
      timeoutMs: mobile.timeoutMs,
      answerType: "command_execution_result",
    },
  );
  return answerData(answer);
}
