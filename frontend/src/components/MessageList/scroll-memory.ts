// Where the reader was in each conversation, beside the timeline store's scroll places: the row
// heights measured there, so a list opened again lays its rows out as they were and the
// remembered offset lands on exactly the same text.
import type { VirtualItem } from "@tanstack/react-virtual";
import type { ConversationScrollState } from "../../lib/timeline-types";

/** The view follows new content while less than this lies below the visible part. */
export const STICK_THRESHOLD_PX = 80;
/** A scroll place is written this long after the last scroll event. */
export const SCROLL_WRITE_DELAY_MS = 150;

const rowHeights = new Map<string, VirtualItem[]>();

export function rememberRowHeights(conversationId: string, rows: VirtualItem[]): void {
  if (conversationId !== "") rowHeights.set(conversationId, rows);
}

export function rememberedRowHeights(conversationId: string | null): VirtualItem[] {
  return conversationId === null ? [] : (rowHeights.get(conversationId) ?? []);
}

export function distanceFromBottom(element: {
  scrollHeight: number;
  clientHeight: number;
  scrollTop: number;
}): number {
  return element.scrollHeight - element.clientHeight - element.scrollTop;
}

/** The offset to open at: a remembered place away from the bottom, limited to what exists. */
export function restoredOffset(
  remembered: ConversationScrollState | undefined,
  maxOffset: number,
): { offset: number; stuck: boolean } {
  if (remembered === undefined || remembered.stuckToBottom) {
    return { offset: Math.max(0, maxOffset), stuck: true };
  }
  return { offset: Math.max(0, Math.min(remembered.scrollTop, maxOffset)), stuck: false };
}
