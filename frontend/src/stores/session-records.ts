// Pure rules of the session store: cleaning what was read from "prefs.json", the conversation
// title, the record upkeep after a change of messages, and the merge of gateway conversations.
import type { ChatAttachment } from "../lib/chat-attachments";
import { isObject } from "../lib/json";
import type {
  ChatMessage,
  ConversationRecord,
  MessageOrigin,
  WorkspaceInfo,
} from "../types/session";

export const MAX_RECENT_WORKSPACES = 6;
export const MAX_CONVERSATIONS = 50;
export const MAX_DELETED_CONVERSATION_IDS = 200;
export const UNTITLED_CHAT = "Untitled chat";
const TITLE_LIMIT = 42;

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

export function asWorkspace(value: unknown): WorkspaceInfo | null {
  if (!isObject(value) || typeof value.path !== "string" || typeof value.name !== "string") {
    return null;
  }
  return { path: value.path, name: value.name };
}

/** The workspace first, any entry with the same path removed, at most six. */
export function pushRecentWorkspace(
  recent: readonly WorkspaceInfo[],
  workspace: WorkspaceInfo,
): WorkspaceInfo[] {
  const rest = recent.filter((entry) => entry.path !== workspace.path);
  return [workspace, ...rest].slice(0, MAX_RECENT_WORKSPACES);
}

export function cleanRecentWorkspaces(value: unknown): WorkspaceInfo[] {
  if (!Array.isArray(value)) return [];
  return value
    .map(asWorkspace)
    .filter((entry): entry is WorkspaceInfo => entry !== null)
    .slice(0, MAX_RECENT_WORKSPACES);
}

export function cleanDeletedIds(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const ids = value.filter((id): id is string => typeof id === "string" && id !== "");
  return [...new Set(ids)].slice(0, MAX_DELETED_CONVERSATION_IDS);
}

function cleanAttachment(value: unknown): ChatAttachment | null {
  if (!isObject(value)) return null;
  const { id, name, type, content } = value;
  if (typeof id !== "string" || typeof name !== "string") return null;
  if (typeof type !== "string" || typeof content !== "string") return null;
  const attachment: ChatAttachment = {
    id,
    name,
    type,
    size: isFiniteNumber(value.size) ? value.size : 0,
    content,
  };
  if (typeof value.preview === "string") attachment.preview = value.preview;
  return attachment;
}

function cleanMessage(value: unknown): ChatMessage | null {
  if (!isObject(value)) return null;
  const { id, role, content, ts } = value;
  if (role !== "user" && role !== "assistant") return null;
  if (typeof id !== "string" || typeof content !== "string" || !isFiniteNumber(ts)) return null;
  const message: ChatMessage = { id, role, content, ts };
  // Origin and model are informational: kept as they were stored.
  if (value.origin !== undefined) message.origin = value.origin as MessageOrigin;
  if (value.model !== undefined) message.model = value.model as string;
  if (Array.isArray(value.attachments)) {
    const attachments = value.attachments
      .map(cleanAttachment)
      .filter((entry): entry is ChatAttachment => entry !== null);
    if (attachments.length > 0) message.attachments = attachments;
  }
  return message;
}

function cleanConversation(value: unknown): ConversationRecord | null {
  if (!isObject(value) || typeof value.id !== "string" || typeof value.title !== "string") {
    return null;
  }
  const messages = Array.isArray(value.messages)
    ? value.messages.map(cleanMessage).filter((entry): entry is ChatMessage => entry !== null)
    : [];
  if (messages.length === 0) return null;
  const record: ConversationRecord = {
    id: value.id,
    title: value.title,
    createdAt: isFiniteNumber(value.createdAt) ? value.createdAt : (messages[0]?.ts ?? 0),
    updatedAt: isFiniteNumber(value.updatedAt) ? value.updatedAt : (messages.at(-1)?.ts ?? 0),
    messageCount: messages.length,
    messages,
  };
  if (typeof value.workspacePath === "string") record.workspacePath = value.workspacePath;
  return record;
}

/** Newest updatedAt first, at most fifty. */
export function sortAndLimit(records: ConversationRecord[]): ConversationRecord[] {
  return [...records].sort((a, b) => b.updatedAt - a.updatedAt).slice(0, MAX_CONVERSATIONS);
}

export function cleanConversations(value: unknown): ConversationRecord[] {
  if (!Array.isArray(value)) return [];
  const records = value
    .map(cleanConversation)
    .filter((entry): entry is ConversationRecord => entry !== null);
  return sortAndLimit(records);
}

/** The first visible conversation of the workspace (or the first at all without one). */
export function pickInitialConversation(
  conversations: readonly ConversationRecord[],
  workspace: WorkspaceInfo | null,
): ConversationRecord | undefined {
  if (workspace === null) return conversations[0];
  return conversations.find(
    (record) => record.workspacePath === undefined || record.workspacePath === workspace.path,
  );
}

export function conversationTitle(messages: readonly ChatMessage[]): string {
  const firstUser = messages.find((m) => m.role === "user" && m.content.trim() !== "");
  const title = (firstUser ?? messages[0])?.content.trim() ?? "";
  if (title === "") return UNTITLED_CHAT;
  return title.length > TITLE_LIMIT ? `${title.slice(0, TITLE_LIMIT - 3)}...` : title;
}

/** The stored record of the active conversation after its messages changed. */
export function buildConversationRecord(
  id: string,
  messages: ChatMessage[],
  existing: ConversationRecord | undefined,
  workspacePath: string | undefined,
): ConversationRecord {
  const keepTitle =
    existing !== undefined && existing.title !== "" && existing.title !== UNTITLED_CHAT;
  const record: ConversationRecord = {
    id,
    title: keepTitle ? existing.title : conversationTitle(messages),
    createdAt: existing?.createdAt ?? messages[0]?.ts ?? 0,
    updatedAt: messages.at(-1)?.ts ?? 0,
    messageCount: messages.length,
    messages,
  };
  const path = workspacePath ?? existing?.workspacePath;
  if (path !== undefined) record.workspacePath = path;
  return record;
}

/** Puts a record first, drops any other with its id, sorts and cuts the list. */
export function upsertConversation(
  records: readonly ConversationRecord[],
  record: ConversationRecord,
): ConversationRecord[] {
  return sortAndLimit([record, ...records.filter((entry) => entry.id !== record.id)]);
}

function mergeRecord(kept: ConversationRecord, incoming: ConversationRecord): ConversationRecord {
  if (incoming.messages.length > 0 || kept.messages.length === 0) return incoming;
  const merged: ConversationRecord = {
    ...incoming,
    messages: kept.messages,
    createdAt:
      isFiniteNumber(incoming.createdAt) && incoming.createdAt !== 0
        ? incoming.createdAt
        : kept.createdAt,
    messageCount: Math.max(incoming.messageCount, kept.messageCount, kept.messages.length),
  };
  if (incoming.workspacePath === undefined && kept.workspacePath !== undefined) {
    merged.workspacePath = kept.workspacePath;
  }
  return merged;
}

/**
 * Merges gateway conversations into the local ones; null when nothing changes (no incoming
 * record, or only locally deleted ones).
 */
export function mergeConversations(
  current: readonly ConversationRecord[],
  incoming: readonly ConversationRecord[],
  deletedIds: readonly string[],
): ConversationRecord[] | null {
  const deleted = new Set(deletedIds);
  const remote = incoming.filter((record) => !deleted.has(record.id));
  if (remote.length === 0) return null;
  const byId = new Map<string, ConversationRecord>();
  for (const record of [...current, ...remote]) {
    const taken = byId.get(record.id);
    if (taken === undefined) {
      byId.set(record.id, record);
      continue;
    }
    const merged = mergeRecord(taken, record);
    if (merged.updatedAt >= taken.updatedAt) byId.set(record.id, merged);
  }
  return sortAndLimit([...byId.values()]);
}
