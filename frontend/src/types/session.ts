/** A file attached to a chat turn. */
export interface ChatAttachment {
  id: string;
  name: string;
  /** MIME type. */
  type: string;
  /** Bytes. */
  size: number;
  /** The file's bytes in Base64, without a data-URL prefix. */
  content: string;
  /** A data URL for images. */
  preview?: string;
  contentRef?: string;
  contentUrl?: string;
  url?: string;
}

/** An open folder. Two are the same when both path and name are equal. */
export interface WorkspaceInfo {
  path: string;
  name: string;
}

export type MessageOrigin = "desktop" | "mobile" | "vscode" | "codex";

export interface ChatMessage {
  id: string;
  role: "user" | "assistant";
  content: string;
  /** Milliseconds since the epoch. */
  ts: number;
  origin?: MessageOrigin;
  model?: string;
  attachments?: ChatAttachment[];
}

export interface ConversationRecord {
  /** The gateway's conversation id. */
  id: string;
  title: string;
  createdAt: number;
  updatedAt: number;
  messageCount: number;
  /** The workspace the conversation was held in. */
  workspacePath?: string;
  messages: ChatMessage[];
}

/** The chat mode. */
export type DesktopUiMode = "aiChat" | "agent" | "plan" | "cascade";

export type { PermissionMode } from "@quorvantel/shared";
