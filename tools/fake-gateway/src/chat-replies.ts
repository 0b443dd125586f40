// The agent's side of a chat as the fake gateway plays it: a streamed reply (start, chunks, then
// a completion with totals, routing and context usage, or an error with a code), and the
// gateway's two questions about the desktop's conversations, each awaiting its answer.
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

/** Asks the desktop about its conversations and resolves with the `data` of its answer. */
export async function requestConversations(
  gateway: Pick<FakeGateway, "send" | "waitForFrame">,
  request: ConversationRequest,
): Promise<JsonObject> {
  const requestId = request.requestId ?? randomUUID();
  const answerType = ANSWER_TYPES[request.type];
  gateway.send(
    { type: request.type, data: { ...request.data, requestId } },
    { connection: request.connection },
  );
  const answer = await gateway.waitForFrame(
    ({ frame }) =>
      frame?.type === answerType && isObject(frame.data) && frame.data.requestId === requestId,
    request.timeoutMs,
  );
  return answer.frame?.data as JsonObject;
}
