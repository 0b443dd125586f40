// How the chat handlers read a gateway message's flattened record: ids, the reply's final text,
// its routing, totals and origin, timestamps, and the text of a conversation message as shown.
import {
  isExecutionRoute,
  isModelTier,
  isSurfaceMode,
  isWorkflowPhase,
} from "../../lib/ai-routing";
import { stripQuorMarkers } from "../../lib/response-markers";
import type { StreamCompletionMeta } from "../../lib/timeline-types";
import type { MessageOrigin } from "../../types/session";
import { readOptionalString, type GatewayRecord } from "../gateway-record";

/** The message's `messageId`, else its `requestId`. */
export function readMessageId(record: GatewayRecord): string | null {
  return readOptionalString(record, "messageId") ?? readOptionalString(record, "requestId");
}

const FINAL_TEXT_FIELDS = ["fullResponse", "response", "answer", "message", "content", "text"];

/** The first non-empty text among the reply fields, else "". */
export function readFinalText(record: GatewayRecord): string {
  for (const key of FINAL_TEXT_FIELDS) {
    const value = readOptionalString(record, key);
    if (value !== null) return value;
  }
  return "";
}

export function readFiniteNumber(record: GatewayRecord, key: string): number | undefined {
  const value = record[key];
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

/** Routing values are kept as spelled once recognised; an unknown word is dropped. */
export function readRouting(record: GatewayRecord): StreamCompletionMeta {
  const meta: StreamCompletionMeta = {};
  if (isSurfaceMode(record.surfaceMode)) meta.surfaceMode = record.surfaceMode as string;
  if (isExecutionRoute(record.executionRoute))
    meta.executionRoute = record.executionRoute as string;
  if (isWorkflowPhase(record.workflowPhase)) meta.workflowPhase = record.workflowPhase as string;
  if (isModelTier(record.modelTier)) meta.modelTier = record.modelTier;
  if (typeof record.routingReason === "string") meta.routingReason = record.routingReason;
  return meta;
}

/** Routing, totals and model of a finished reply. */
export function readCompletionMeta(record: GatewayRecord): StreamCompletionMeta {
  const meta = readRouting(record);
  const totalTokens = readFiniteNumber(record, "totalTokens");
  const cost = readFiniteNumber(record, "cost");
  if (totalTokens !== undefined) meta.totalTokens = totalTokens;
  if (cost !== undefined) meta.cost = cost;
  if (typeof record.model === "string") meta.model = record.model;
  return meta;
}

const ORIGINS: readonly MessageOrigin[] = ["desktop", "mobile", "vscode", "codex"];

export function readOrigin(record: GatewayRecord): MessageOrigin | undefined {
  return ORIGINS.find((origin) => origin === record.sourceDevice);
}

/** A finite number as it is, a text that parses as a date as its milliseconds, else now. */
export function readTimestamp(value: unknown): number {
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if (typeof value === "string") {
    const parsed = Date.parse(value);
    if (Number.isFinite(parsed)) return parsed;
  }
  return Date.now();
}

const RUNTIME_CONTEXT_MARKERS = [
  "<mode_instructions",
  "<routing_context>",
  "<workflow_preferences>",
  "<workspace_root>",
  "<user_request>",
];
export const RUNTIME_CONTEXT_HIDDEN = "Internal runtime context hidden";

/** The inner text of the first complete user_request element, in any letter case. */
function userRequestOf(text: string): string | null {
  // Two linear searches rather than one lazy pattern, which would rescan the rest of the text
  // from every opening tag of a long untrusted message.
  const opening = /<user_request>/i.exec(text);
  if (opening === null) return null;
  const start = opening.index + opening[0].length;
  const closing = /<\/user_request>/gi;
  closing.lastIndex = start;
  const close = closing.exec(text);
  return close === null ? null : text.slice(start, close.index);
}

/**
 * The text of a user or synced message as shown: the user's own request out of runtime context
 * the gateway wrapped around it, with marker tags removed.
 */
export function visibleConversationText(text: string): string {
  const trimmed = text.trim();
  if (!RUNTIME_CONTEXT_MARKERS.some((marker) => trimmed.includes(marker))) {
    return stripQuorMarkers(text);
  }
  const request = userRequestOf(trimmed)?.trim() ?? "";
  return stripQuorMarkers(request !== "" ? request : RUNTIME_CONTEXT_HIDDEN);
}
