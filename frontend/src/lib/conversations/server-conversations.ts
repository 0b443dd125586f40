// The gateway's conversation history turned into the session store's records. Only this
// desktop's own conversations are taken; everything else about a record is filled in from what
// the gateway gave, so an incomplete record still lists in a sensible place and order.
import type { ChatMessage, ConversationRecord } from "../../types/session";
import { normalizeStoredAttachments } from "../chat-attachments";

export const DESKTOP_SURFACE = "desktop";
const FALLBACK_TITLE = "Desktop conversation";
const TITLE_FROM_MESSAGE_LIMIT = 80;

type Fields = Record<string, unknown>;

function isObject(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** Milliseconds of an ISO time text, or undefined when it is missing or unreadable. */
function parseTime(value: unknown): number | undefined {
  if (typeof value !== "string") return undefined;
  const time = Date.parse(value);
  return Number.isFinite(time) ? time : undefined;
}

function isOtherSurface(conversation: Fields): boolean {
  const surface = conversation.ownerSurface;
  if (surface === undefined || surface === null) return false;
  return typeof surface !== "string" || surface.toLowerCase() !== DESKTOP_SURFACE;
}

function toMessage(raw: unknown, index: number, conversationId: string, now: number) {
  if (!isObject(raw) || (raw.role !== "user" && raw.role !== "assistant")) return null;
  const message: ChatMessage = {
    id: nonEmptyText(raw.messageId) ?? nonEmptyText(raw.id) ?? `${conversationId}:${index}`,
    role: raw.role,
    content: text(raw.content) ?? "",
    // Without a time the fetch time plus the position keeps the gateway's order.
    ts: parseTime(raw.timestamp) ?? now + index,
    origin: "desktop",
  };
  const model = text(raw.model);
  if (model !== undefined) message.model = model;
  const attachments = normalizeStoredAttachments(raw.attachments);
  if (attachments.length > 0) message.attachments = attachments;
  return message;
}

function titleOf(conversation: Fields, messages: readonly ChatMessage[]): string {
  const title = text(conversation.title);
  if (title !== undefined && title.trim() !== "") return title;
  const firstUser = messages.find((message) => message.role === "user")?.content ?? "";
  const cut = firstUser.slice(0, TITLE_FROM_MESSAGE_LIMIT);
  return cut.trim() === "" ? FALLBACK_TITLE : cut;
}

/** One gateway conversation as a local record, or null when it is not this desktop's. */
export function toConversationRecord(raw: unknown, now: number): ConversationRecord | null {
  if (!isObject(raw) || isOtherSurface(raw)) return null;
  const id = nonEmptyText(raw.conversationId) ?? nonEmptyText(raw.id);
  if (id === undefined) return null;
  const rawMessages = Array.isArray(raw.messages) ? (raw.messages as unknown[]) : [];
  const messages = rawMessages
    .map((message, index) => toMessage(message, index, id, now))
    .filter((message): message is ChatMessage => message !== null);
  const createdAt = parseTime(raw.createdAt) ?? messages[0]?.ts ?? now;
  const lastActivity =
    raw.lastMessageAt !== undefined ? parseTime(raw.lastMessageAt) : parseTime(raw.updatedAt);
  const updatedAt = lastActivity ?? messages.at(-1)?.ts ?? createdAt;
  const count = raw.messageCount;
  return {
    id,
    title: titleOf(raw, messages),
    createdAt,
    updatedAt,
    messageCount: typeof count === "number" && Number.isFinite(count) ? count : messages.length,
    messages,
  };
}

/** The records of a gateway conversation page's list, in its order. */
export function toConversationRecords(list: unknown, now: number): ConversationRecord[] {
  if (!Array.isArray(list)) return [];
  return (list as unknown[])
    .map((raw) => toConversationRecord(raw, now))
    .filter((record): record is ConversationRecord => record !== null);
}
