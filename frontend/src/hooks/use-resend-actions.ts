// Editing a user message and sending it again as a new turn: the conversation is cut at the
// message and the new text goes out. When the send is refused or fails, what was cut comes back
// where it was (the failed turn removed), so a dropped link never costs the history.
import type { ChatAttachment } from "../lib/chat-attachments";
import type { TimelineItem } from "../lib/timeline-types";
import { useSessionStore } from "../stores/session-store";
import { useTimelineStore } from "../stores/timeline-store";
import type { ChatMessage } from "../types/session";
import type { SendOutcome } from "../gateway/chat/send-turn";
import { useSendMessage, type SendMessage } from "./use-send-message";

/** "missing" when the conversation holds no user message with that id (nothing was done). */
export type ResendOutcome = SendOutcome | "missing";

interface Cut {
  conversationId: string | null;
  timelineAt: number;
  timelineItems: TimelineItem[];
  messagesAt: number;
  messages: ChatMessage[];
}

function cutAt(id: string): Cut {
  const { conversationId, messages } = useSessionStore.getState();
  const { timeline } = useTimelineStore.getState();
  const timelineAt = timeline.findIndex((item) => item.id === id);
  const messagesAt = messages.findIndex((message) => message.id === id);
  useTimelineStore.getState().truncateAt(id, { keep: "before" });
  useSessionStore.getState().truncateMessagesAt(id, { keep: "before" });
  return {
    conversationId,
    timelineAt,
    timelineItems: timelineAt < 0 ? [] : timeline.slice(timelineAt),
    messagesAt,
    messages: messages.slice(messagesAt),
  };
}

/** Puts the cut part back; what came after it stays, except the failed turn. */
function restore(cut: Cut): void {
  const session = useSessionStore.getState();
  // Another conversation is open now: the cut part belongs to one no longer shown.
  if (session.conversationId !== cut.conversationId && cut.conversationId !== null) return;
  if (cut.timelineAt >= 0) {
    const { timeline } = useTimelineStore.getState();
    const since = timeline.slice(cut.timelineAt).filter((item) => item.kind !== "user-text");
    useTimelineStore.setState({
      timeline: [...timeline.slice(0, cut.timelineAt), ...cut.timelineItems, ...since],
    });
  }
  const failedTurn = session.messages[cut.messagesAt];
  if (failedTurn !== undefined) session.truncateMessagesAt(failedTurn.id, { keep: "before" });
  for (const message of cut.messages) useSessionStore.getState().appendMessage(message);
}

export async function editAndResend(
  send: SendMessage,
  id: string,
  text: string,
  attachments: ChatAttachment[] = [],
): Promise<ResendOutcome> {
  const found = useSessionStore
    .getState()
    .messages.some((message) => message.id === id && message.role === "user");
  if (!found) return "missing";
  const cut = cutAt(id);
  let outcome: SendOutcome;
  try {
    outcome = await send(text, attachments);
  } catch (error) {
    restore(cut);
    throw error;
  }
  if (outcome === "refused") restore(cut);
  return outcome;
}

export function useResendActions(): {
  editAndResend: (
    id: string,
    text: string,
    attachments?: ChatAttachment[],
  ) => Promise<ResendOutcome>;
} {
  const send = useSendMessage();
  return { editAndResend: (id, text, attachments) => editAndResend(send, id, text, attachments) };
}
