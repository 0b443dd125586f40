// The conversation's items, windowed: only the rows near the visible part are in the page. The
// list follows new content while the reader is at the bottom, and remembers where the reader
// was in each conversation (the offset and the row heights) for when the chat view comes back.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { ConversationScrollState, TimelineItem } from "../../lib/timeline-types";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { Message } from "../Message/Message";
import { useRowVirtualizer, WindowedRows, type RowVirtualizer } from "../WindowedRows";
import { filterBrainstormQuestions } from "./brainstorm-filter";
import {
  distanceFromBottom,
  rememberedRowHeights,
  rememberRowHeights,
  restoredOffset,
  SCROLL_WRITE_DELAY_MS,
  STICK_THRESHOLD_PX,
} from "./scroll-memory";
import "./MessageList.css";

/** A first guess of a row's height before it is measured. */
const ESTIMATED_ROW_PX = 96;

function findFromEnd(
  items: readonly TimelineItem[],
  matches: (item: TimelineItem) => boolean,
): TimelineItem | undefined {
  for (let index = items.length - 1; index >= 0; index -= 1) {
    const item = items[index];
    if (item !== undefined && matches(item)) return item;
  }
  return undefined;
}

function EmptyList() {
  return (
    <div className="qv-message-list qv-message-list--empty">
      <div className="qv-empty-session">
        <h2>Start a new session</h2>
        <p>
          Ask a question, plan a change, or hand off a task. Use the mode switcher below to pick
          Chat, Agent, Plan, or Cascade.
        </p>
        <ul className="qv-empty-session__hints">
          <li>Enter to send</li>
          <li>Shift+Enter for newline</li>
          <li>Drop files to attach</li>
        </ul>
      </div>
    </div>
  );
}

interface Snapshot {
  conversationId: string | null;
  state: ConversationScrollState;
}

/** Writes the reader's place: 150 ms after scrolling stops, and at once when the list goes. */
function useScrollWriter(virtualizer: RowVirtualizer) {
  const last = useRef<Snapshot | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const write = () => {
    clearTimeout(timer.current);
    timer.current = undefined;
    const snapshot = last.current;
    if (snapshot?.conversationId == null) return;
    useTimelineStore.getState().setScrollPosition(snapshot.conversationId, snapshot.state);
  };
  const record = (conversationId: string | null, state: ConversationScrollState) => {
    last.current = { conversationId, state };
    if (conversationId !== null) rememberRowHeights(conversationId, virtualizer.measurementsCache);
    clearTimeout(timer.current);
    timer.current = setTimeout(write, SCROLL_WRITE_DELAY_MS);
  };
  return { record, write };
}

function WindowedList({ items }: { items: readonly TimelineItem[] }) {
  const scroller = useRef<HTMLDivElement>(null);
  const conversationId = useSessionStore((state) => state.conversationId);
  const streamingId = useTimelineStore((state) => state.activeStreamItemId);
  const stuck = useRef(true);
  const lastUserSeen = useRef(findFromEnd(items, (item) => item.kind === "user-text")?.id ?? null);
  // Read once: the place remembered when this list was last shown for the open conversation.
  const [remembered] = useState(() =>
    conversationId === null
      ? undefined
      : useTimelineStore.getState().scrollPositions[conversationId],
  );

  const virtualizer = useRowVirtualizer(items, scroller, ESTIMATED_ROW_PX, {
    initialMeasurementsCache: remembered === undefined ? [] : rememberedRowHeights(conversationId),
    initialOffset: (instance) =>
      restoredOffset(remembered, instance.getTotalSize() - (instance.scrollRect?.height ?? 0))
        .offset,
  });
  const { record, write } = useScrollWriter(virtualizer);

  const snapshotNow = () => {
    const element = scroller.current;
    if (element === null) return;
    record(conversationId, { scrollTop: element.scrollTop, stuckToBottom: stuck.current });
  };

  // Once per mounted list, before the first paint.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (element === null) return;
    const { offset, stuck: atBottom } = restoredOffset(
      remembered,
      element.scrollHeight - element.clientHeight,
    );
    element.scrollTop = offset;
    stuck.current = atBottom;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- restore runs for the first paint only
  }, []);

  // The place of the conversation this list was showing is written when it goes or changes.
  useEffect(() => write, [conversationId]); // eslint-disable-line react-hooks/exhaustive-deps

  const onScroll = () => {
    const element = scroller.current;
    if (element === null) return;
    stuck.current = distanceFromBottom(element) < STICK_THRESHOLD_PX;
    snapshotNow();
  };

  const last = items.at(-1);
  const streamingLength = useMemo(() => {
    if (streamingId === null) return 0;
    const item = findFromEnd(items, (candidate) => candidate.id === streamingId);
    return item?.kind === "assistant-text" ? item.content.length : 0;
  }, [items, streamingId]);
  const totalSize = virtualizer.getTotalSize();

  useEffect(() => {
    if (last?.kind === "user-text" && last.id !== lastUserSeen.current) {
      lastUserSeen.current = last.id;
      stuck.current = true;
    }
    if (!stuck.current) return undefined;
    const frame = requestAnimationFrame(() => {
      const element = scroller.current;
      if (element !== null) element.scrollTop = element.scrollHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [items.length, streamingLength, last?.id, last?.kind, totalSize]);

  return (
    <div ref={scroller} className="qv-message-list" onScroll={onScroll} data-testid="message-list">
      <WindowedRows
        virtualizer={virtualizer}
        items={items}
        className="qv-message-list__rows"
        rowClassName="qv-message-row"
        markItemIds
        renderItem={(item) => <Message msg={item} />}
      />
    </div>
  );
}

/** The given items, or the open conversation's timeline. */
export function MessageList({ items }: { items?: readonly TimelineItem[] }) {
  const timeline = useTimelineStore((state) => state.timeline);
  const all = items ?? timeline;
  const shown = useMemo(() => filterBrainstormQuestions(all), [all]);
  return shown.length === 0 ? <EmptyList /> : <WindowedList items={shown} />;
}
