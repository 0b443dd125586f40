// Rebuilding the chat timeline from a stored conversation (opening it from the sidebar, an undone
// delete, start-up). Each message keeps its own time, so the order of what was said survives.
import { useActivityStore } from "./activity-store";
import { useTimelineStore } from "./timeline-store";
import type { ChatMessage } from "../types/session";
import { toRenderableAttachment } from "../lib/chat-attachments";

export function hydrateTimelineFromMessages(messages: readonly ChatMessage[]): void {
  const timeline = useTimelineStore.getState();
  timeline.reset();
  for (const message of messages) {
    const common = {
      id: message.id,
      content: message.content,
      ts: message.ts,
      ...(message.origin === undefined ? {} : { origin: message.origin }),
    };
    if (message.role === "user") {
      timeline.appendUserText({
        ...common,
        ...(message.attachments === undefined
          ? {}
          : { attachments: message.attachments.map(toRenderableAttachment) }),
      });
    } else {
      timeline.appendAssistantText({
        ...common,
        ...(message.model === undefined ? {} : { model: message.model }),
      });
    }
  }
  useActivityStore.getState().reset();
}
