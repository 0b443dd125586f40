// The gateway's two questions about the conversations this desktop keeps: the list of previews
// ("get_conversation_history") and one conversation in full ("get_conversation"). The open
// conversation is answered from its live messages, including those not yet written to disk.
import { outboundMessage } from "@quorvantel/shared";
import { useSessionStore } from "../../stores/session-store";
import type { ChatMessage, ConversationRecord } from "../../types/session";
import { readConversationId, readOptionalString } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { workspaceMatchesRequest } from "../routing-filters";
import { sendGatewayMessage } from "../send";

export const DEFAULT_HISTORY_LIMIT = 50;
export const MAX_HISTORY_LIMIT = 100;
const LIVE_TITLE_LIMIT = 80;
const LAST_MESSAGE_LIMIT = 100;
const DEFAULT_TITLE = "Desktop conversation";
const MISMATCH = "Workspace mismatch: this desktop runtime does not own the requested workspace";
const NOT_FOUND = "Conversation not found on this desktop runtime";
const METADATA = { sourceSurface: "desktop_app" } as const;

/** A finite number rounded down and held to 1..100; anything else gives the default. */
export function historyLimit(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return DEFAULT_HISTORY_LIMIT;
  return Math.min(MAX_HISTORY_LIMIT, Math.max(1, Math.floor(value)));
}

function liveRecord(
  id: string,
  messages: ChatMessage[],
  workspacePath: string | undefined,
): ConversationRecord {
  const firstUser = messages.find((message) => message.role === "user");
  return {
    id,
    title: firstUser === undefined ? DEFAULT_TITLE : firstUser.content.slice(0, LIVE_TITLE_LIMIT),
    createdAt: messages.reduce((least, message) => Math.min(least, message.ts), Infinity),
    updatedAt: messages.reduce((most, message) => Math.max(most, message.ts), -Infinity),
    messageCount: messages.length,
    ...(workspacePath === undefined ? {} : { workspacePath }),
    messages,
  };
}

/** The conversations of the open workspace, the open one from its live messages. */
export function desktopConversations(): ConversationRecord[] {
  const { conversations, workspace, conversationId, messages } = useSessionStore.getState();
  const path = workspace?.path;
  const stored = conversations.filter(
    (record) =>
      path === undefined || record.workspacePath === undefined || record.workspacePath === path,
  );
  if (conversationId === null || messages.length === 0) return stored;
  const live = liveRecord(conversationId, messages, path);
  const others = stored.filter((record) => record.id !== conversationId);
  // A stable sort with the live record first keeps it ahead of records of the same time.
  return [live, ...others].sort((a, b) => b.updatedAt - a.updatedAt);
}

function modeOf(record: ConversationRecord): string {
  const { conversationId, currentMode } = useSessionStore.getState();
  return record.id === conversationId ? currentMode : "aiChat";
}

const iso = (ms: number) => new Date(ms).toISOString();

function preview(record: ConversationRecord) {
  const last = record.messages.at(-1);
  return {
    id: record.id,
    title: record.title !== "" ? record.title : DEFAULT_TITLE,
    mode: modeOf(record),
    messageCount: record.messageCount,
    createdAt: iso(record.createdAt),
    updatedAt: iso(record.updatedAt),
    lastMessage: last === undefined ? null : last.content.slice(0, LAST_MESSAGE_LIMIT),
    metadata: METADATA,
  };
}

function fullConversation(record: ConversationRecord) {
  return {
    id: record.id,
    title: record.title !== "" ? record.title : DEFAULT_TITLE,
    mode: modeOf(record),
    createdAt: iso(record.createdAt),
    updatedAt: iso(record.updatedAt),
    metadata: METADATA,
    messages: record.messages.map((message) => ({
      id: message.id,
      role: message.role,
      content: message.content,
      timestamp: iso(message.ts),
      model: message.model,
      ...(message.attachments === undefined || message.attachments.length === 0
        ? {}
        : { images: message.attachments }),
    })),
  };
}

function historyAnswer({ record }: RoutedMessage) {
  const requestId = readOptionalString(record, "requestId") ?? crypto.randomUUID();
  if (!workspaceMatchesRequest(record)) {
    return outboundMessage("conversation_history_response", {
      requestId,
      success: false,
      conversations: [],
      error: MISMATCH,
    });
  }
  const previews = desktopConversations().slice(0, historyLimit(record.limit)).map(preview);
  return outboundMessage("conversation_history_response", {
    requestId,
    success: true,
    conversations: previews,
    totalCount: previews.length,
    timestamp: new Date().toISOString(),
  });
}

function conversationAnswer({ record }: RoutedMessage) {
  const requestId = readOptionalString(record, "requestId") ?? crypto.randomUUID();
  const conversationId = readConversationId(record);
  const found =
    conversationId === null || !workspaceMatchesRequest(record)
      ? undefined
      : desktopConversations().find((entry) => entry.id === conversationId);
  return outboundMessage("conversation_response", {
    requestId,
    conversationId,
    success: found !== undefined,
    conversation: found === undefined ? null : fullConversation(found),
    error: found === undefined ? NOT_FOUND : null,
    timestamp: new Date().toISOString(),
  });
}

export async function handleConversationRequest(message: RoutedMessage): Promise<void> {
  const answer =
    message.type === "get_conversation" ? conversationAnswer(message) : historyAnswer(message);
  await sendGatewayMessage(answer);
}
