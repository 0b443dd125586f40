// What the chat's visible history does when the sidebar switches, deletes or restores a
// conversation. The timeline and the activity feed own that state; the timeline registers how
// it rebuilds itself from stored messages, and both clear through their reset slots.
import type { ChatMessage } from "../types/session";
import { resetSlots } from "./runtime-reset";

type TimelineHydration = (messages: readonly ChatMessage[]) => void;

let hydrateTimeline: TimelineHydration | null = null;

/** Registers the timeline's rebuild from a conversation's messages; a later one replaces it. */
export function registerTimelineHydration(hydrate: TimelineHydration): void {
  hydrateTimeline = hydrate;
}

/** Rebuilds the timeline from the messages of the conversation now shown. */
export function hydrateTimelineFromMessages(messages: readonly ChatMessage[]): void {
  hydrateTimeline?.(messages);
}

/** Empties the timeline and the activity feed, as for a new or a deleted active chat. */
export function resetConversationView(): void {
  resetSlots(["timeline", "activity"]);
}
