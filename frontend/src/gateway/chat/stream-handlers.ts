// The agent's streamed replies: a start, chunks, then a completion or an error. Each reply grows
// in the streaming cell (what is stored) and in the timeline (what is drawn). Replies are told
// apart by message id; chunks that carry only a conversation id go to the reply tracked for that
// conversation, so two conversations streaming at once never mix. Replayed messages pass here
// again after a resume, so every step is safe to repeat.
import {
  appendChunkAtom,
  endStreamAtom,
  startStreamAtom,
  type StreamingMessage,
} from "../../atoms/streaming-atoms";
import { recordBackgroundChatNotification } from "../../lib/app-badge";
import { formatByokNotice, isByokErrorCode } from "../../lib/byok-errors";
import { newTimelineId } from "../../lib/timeline-ids";
import { extractSkillActivations, stripQuorMarkers } from "../../lib/response-markers";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { findAssistantItem, useTimelineStore } from "../../stores/timeline-store";
import type { ChatMessage } from "../../types/session";
import { readConversationId, readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { recordContextUsage } from "./context-usage";
import { storeConversationMessage } from "./conversation-log";
import {
  readCompletionMeta,
  readFiniteNumber,
  readFinalText,
  readMessageId,
  readOrigin,
} from "./readers";
import { remoteCommandPlace, skillActivationPlace, type RemoteCommandResult } from "./store-places";

/**
 * Replies in flight, for the page's lifetime (no store reset clears them): by conversation, and
 * those that started without one.
 */
const inFlightByConversation = new Map<string, string>();
const inFlightWithoutConversation = new Set<string>();

/** Forgets every reply in flight (tests start from a clean page). */
export function resetStreamTrackers(): void {
  inFlightByConversation.clear();
  inFlightWithoutConversation.clear();
}

function track(id: string, conversationId: string | null): void {
  if (conversationId === null) inFlightWithoutConversation.add(id);
  else inFlightByConversation.set(conversationId, id);
}

function untrack(id: string | null, conversationId: string | null): void {
  if (conversationId !== null) {
    const tracked = inFlightByConversation.get(conversationId);
    if (id === null || tracked === id) inFlightByConversation.delete(conversationId);
  }
  if (id !== null) inFlightWithoutConversation.delete(id);
}

function handleStart({ record, atomStore }: RoutedMessage): void {
  const id = readMessageId(record) ?? newTimelineId();
  const model = readOptionalString(record, "model") ?? undefined;
  track(id, readConversationId(record));
  atomStore.set(startStreamAtom, { id, ...(model === undefined ? {} : { model }) });
  useTimelineStore.getState().beginStream({ id, ...(model === undefined ? {} : { model }) });
}

/** Which reply a chunk belongs to: its own id, its conversation's reply, the only one, or the active item. */
function chunkTarget(record: GatewayRecord): string | null {
  const own = readMessageId(record);
  if (own !== null) return own;
  const conversationId = readConversationId(record) ?? useSessionStore.getState().conversationId;
  const tracked = conversationId === null ? undefined : inFlightByConversation.get(conversationId);
  if (tracked !== undefined) return tracked;
  if (inFlightWithoutConversation.size === 1) {
    const [only] = inFlightWithoutConversation;
    if (only !== undefined) return only;
  }
  return useTimelineStore.getState().activeStreamItemId;
}

function chunkText(record: GatewayRecord): string {
  for (const key of ["text", "delta", "token"]) {
    const value = record[key];
    if (typeof value === "string") return value;
  }
  return "";
}

function handleChunk({ record, atomStore }: RoutedMessage): void {
  const id = chunkTarget(record);
  const chunk = chunkText(record);
  if (id === null || chunk === "") return;
  atomStore.set(appendChunkAtom, { id, chunk });
  useTimelineStore.getState().appendChunk(id, chunk);
}

/** The reply as stored: the cell's message, else one made from the text the timeline shows. */
function replyToStore(
  fromCell: StreamingMessage | null,
  id: string | null,
  fallbackText: string,
  record: GatewayRecord,
): ChatMessage | null {
  if (fromCell !== null) return fromCell;
  if (id === null || fallbackText === "") return null;
  const message: ChatMessage = {
    id,
    role: "assistant",
    content: fallbackText,
    ts: Date.now(),
    origin: "desktop",
  };
  if (typeof record.model === "string") message.model = record.model;
  return message;
}

function completeRemoteCommand(requestId: string, finalText: string, record: GatewayRecord) {
  const result: RemoteCommandResult = { message: finalText };
  const model = readOptionalString(record, "model");
  const totalTokens = readFiniteNumber(record, "totalTokens");
  const cost = readFiniteNumber(record, "cost");
  if (model !== null) result.model = model;
  if (totalTokens !== undefined) result.totalTokens = totalTokens;
  if (cost !== undefined) result.cost = cost;
  remoteCommandPlace.current()?.complete(requestId, result);
}

function handleComplete({ record, atomStore }: RoutedMessage): void {
  const timeline = useTimelineStore.getState();
  const ownId = readMessageId(record);
  const finalText = readFinalText(record);
  if (ownId !== null) completeRemoteCommand(ownId, finalText, record);
  const id = ownId ?? timeline.activeStreamItemId;
  untrack(id, readConversationId(record));

  const fromCell = atomStore.set(endStreamAtom, {
    ...(id === null ? {} : { id }),
    ...(finalText === "" ? {} : { content: finalText }),
  });
  const fallbackText =
    finalText !== "" ? finalText : (findAssistantItem(timeline.timeline, id)?.content ?? "");
  const reply = replyToStore(fromCell, id, fallbackText, record);
  if (reply !== null) {
    const full = finalText !== "" ? finalText : reply.content;
    // Activations come from the text as the agent wrote it, before its markers are removed.
    skillActivationPlace.current()?.setLastTurnActivations(extractSkillActivations(full));
    storeConversationMessage({ ...reply, content: stripQuorMarkers(full) });
  }

  const meta = readCompletionMeta(record);
  const visible = stripQuorMarkers(finalText !== "" ? finalText : fallbackText);
  const origin = readOrigin(record) ?? "desktop";
  if (id !== null) {
    if (
      visible !== "" &&
      findAssistantItem(useTimelineStore.getState().timeline, id) === undefined
    ) {
      timeline.appendAssistantText({
        id,
        content: visible,
        origin,
        model: meta.model,
        routing: meta,
      });
    }
    timeline.endStream(id, { ...meta, ...(visible === "" ? {} : { content: visible }) });
  } else if (finalText !== "") {
    timeline.appendAssistantText({ content: visible, origin, model: meta.model, routing: meta });
  }
  recordContextUsage(record);
  recordBackgroundChatNotification();
}

const STREAM_ERROR = "stream error";

/**
 * The notice of a failed reply. A BYOK code gets its friendly notice, with the gateway's own
 * message as the detail when it sent one; any other failure shows the gateway's message.
 */
export function streamErrorNotice(record: GatewayRecord): string {
  const code = record.code;
  const message = typeof record.message === "string" ? record.message : "";
  if (isByokErrorCode(code)) return formatByokNotice(code, message);
  return message !== "" ? message : STREAM_ERROR;
}

function handleError({ record, atomStore }: RoutedMessage): void {
  const timeline = useTimelineStore.getState();
  const ownId = readMessageId(record);
  if (ownId !== null) {
    remoteCommandPlace
      .current()
      ?.fail(
        ownId,
        readOptionalString(record, "message") ??
          readOptionalString(record, "error") ??
          "Mobile command failed on desktop",
      );
  }
  const notice = streamErrorNotice(record);
  useConnectionStore.getState().setError(notice);

  const id = ownId ?? timeline.activeStreamItemId;
  untrack(id, readConversationId(record));
  const partial = atomStore.set(endStreamAtom, id === null ? {} : { id });
  // The partial reply is stored and shown without marker tags, exactly as a completed one.
  if (partial !== null) {
    useSessionStore
      .getState()
      .appendMessage({ ...partial, content: stripQuorMarkers(partial.content) });
  }
  if (id !== null) {
    const shown = findAssistantItem(timeline.timeline, id);
    timeline.endStream(id, shown === undefined ? {} : { content: stripQuorMarkers(shown.content) });
  }
  timeline.appendSystemNotice({ variant: "error", text: notice });
}

export function handleChatStream(message: RoutedMessage): void {
  switch (message.type) {
    case "stream_start":
    case "ai.stream.start":
      handleStart(message);
      return;
    case "stream_token":
    case "ai.stream.chunk":
      handleChunk(message);
      return;
    case "stream_complete":
    case "ai.stream.complete":
      handleComplete(message);
      return;
    case "stream_error":
    case "ai.stream.error":
      handleError(message);
      return;
  }
}
