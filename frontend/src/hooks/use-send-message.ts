// The chat's one send function, for the input bar and the brainstorm choice buttons.
import { sendChatTurn, type SendOutcome } from "../gateway/chat/send-turn";
import type { ChatAttachment } from "../lib/chat-attachments";

export type SendMessage = (text: string, attachments?: ChatAttachment[]) => Promise<SendOutcome>;

/** Resolves "sent" or "refused" (the draft stays); rejects when handing the turn over failed. */
export function useSendMessage(): SendMessage {
  return sendChatTurn;
}
