// Storing a conversation message that arrived over the gateway: a message the conversation
// already holds under the same role and text, from a moment ago, is an echo and is not stored
// twice. The store itself also refuses a second message with the same id.
import { useSessionStore } from "../../stores/session-store";
import type { ChatMessage } from "../../types/session";

export const ASSISTANT_DUPLICATE_WINDOW_MS = 10_000;
export const USER_DUPLICATE_WINDOW_MS = 10_000;

function windowOf(message: ChatMessage): number {
  return message.role === "assistant" ? ASSISTANT_DUPLICATE_WINDOW_MS : USER_DUPLICATE_WINDOW_MS;
}

const fromDesktop = (message: ChatMessage) =>
  message.origin === undefined || message.origin === "desktop";

/**
 * An earlier message of the same role and text within the window counts when the new one is an
 * assistant reply or comes from this desktop, or when the stored one does: a user turn typed on
 * another device may well repeat what was typed here.
 */
export function isRecentDuplicate(stored: readonly ChatMessage[], message: ChatMessage): boolean {
  return stored.some(
    (earlier) =>
      earlier.role === message.role &&
      earlier.content === message.content &&
      Math.abs(earlier.ts - message.ts) <= windowOf(message) &&
      (message.role === "assistant" || fromDesktop(message) || earlier.origin === "desktop"),
  );
}

export function storeConversationMessage(message: ChatMessage): void {
  const session = useSessionStore.getState();
  if (isRecentDuplicate(session.messages, message)) return;
  session.appendMessage(message);
}
