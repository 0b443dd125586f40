// Conversation bookkeeping from the gateway: a conversation created elsewhere, a user turn made
// on another device (or this desktop's own turn echoed back), and messages synced into the
// conversation. Each is stored through the duplicate check; user turns are also shown.
import {
  normalizeRenderableAttachments,
  type ChatAttachment,
  type RenderableChatAttachment,
} from "../../lib/chat-attachments";
import { isObject } from "../../lib/json";
import { useTimelineStore } from "../../stores/timeline-store";
import type { ChatMessage } from "../../types/session";
import { readConversationId, readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import {
  adoptConversation,
  matchesRuntimeSession,
  shouldTrackConversationPayload,
} from "../routing-filters";
import { storeConversationMessage } from "./conversation-log";
import { readOrigin, readTimestamp, visibleConversationText } from "./readers";

/** This runtime session's message about a conversation the view follows; adopts it. */
function followsConversation(record: GatewayRecord): boolean {
  if (!matchesRuntimeSession(record)) return false;
  const conversationId = readConversationId(record);
  if (!shouldTrackConversationPayload(conversationId, record)) return false;
  adoptConversation(conversationId);
  return true;
}

/** The stored attachment records: the renderable fields plus the raw entry's content text. */
function storedAttachments(
  renderable: readonly RenderableChatAttachment[],
  raw: unknown,
): ChatAttachment[] {
  const entries = Array.isArray(raw) ? raw.filter(isObject) : [];
  return renderable.map((attachment) => {
    const source = entries.find((entry) => entry.id === attachment.id);
    const content = typeof source?.content === "string" ? source.content : "";
    return { ...attachment, content };
  });
}

interface IncomingTurn {
  role: "user" | "assistant";
  text: string;
  conversationId: string | null;
  messageId: string | null;
  timestamp: unknown;
  rawAttachments: unknown;
  record: GatewayRecord;
}

/** Stores a turn; answers its id, visible text and renderable attachments for showing it. */
function storeTurn(turn: IncomingTurn) {
  const content = visibleConversationText(turn.text);
  const ts = readTimestamp(turn.timestamp);
  const id =
    turn.messageId ?? `${turn.role}:${turn.conversationId ?? "unknown"}:${String(ts)}:${content}`;
  const attachments = normalizeRenderableAttachments(turn.rawAttachments);
  const origin = readOrigin(turn.record);
  const message: ChatMessage = { id, role: turn.role, content, ts };
  if (origin !== undefined) message.origin = origin;
  if (attachments.length > 0)
    message.attachments = storedAttachments(attachments, turn.rawAttachments);
  storeConversationMessage(message);
  return { id, content, origin, attachments };
}

function showUserTurn({ id, content, origin, attachments }: ReturnType<typeof storeTurn>): void {
  useTimelineStore.getState().appendUserText({
    id,
    content,
    ...(origin === undefined ? {} : { origin }),
    ...(attachments.length === 0 ? {} : { attachments }),
  });
}

function handleUserMessage(record: GatewayRecord): void {
  if (!followsConversation(record)) return;
  const text =
    typeof record.message === "string"
      ? record.message
      : typeof record.content === "string"
        ? record.content
        : "";
  if (text === "") return;
  const stored = storeTurn({
    role: "user",
    text,
    conversationId: readConversationId(record),
    messageId: readOptionalString(record, "messageId"),
    timestamp: record.timestamp,
    rawAttachments: record.images,
    record,
  });
  // Shown even when the store took it for an echo: the timeline refuses a known id itself.
  showUserTurn(stored);
}

function handleSyncedMessage(record: GatewayRecord): void {
  if (!followsConversation(record)) return;
  const inner = record.message;
  if (!isObject(inner) || (inner.role !== "user" && inner.role !== "assistant")) return;
  if (typeof inner.content !== "string" || inner.content === "") return;
  const stored = storeTurn({
    role: inner.role,
    text: inner.content,
    conversationId: readConversationId(record),
    messageId: readOptionalString(inner, "messageId"),
    timestamp: inner.timestamp,
    rawAttachments: Array.isArray(inner.attachments) ? inner.attachments : inner.images,
    record,
  });
  // A synced reply is shown once the conversation is next rebuilt from the store.
  if (inner.role === "user") showUserTurn(stored);
}

export function handleConversationMessage({ type, record }: RoutedMessage): void {
  switch (type) {
    case "conversation_created":
      followsConversation(record);
      return;
    case "user_message":
      handleUserMessage(record);
      return;
    case "sync_conversation_message":
      handleSyncedMessage(record);
      return;
  }
}
