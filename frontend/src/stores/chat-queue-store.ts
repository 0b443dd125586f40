// Messages typed while the agent is still busy, and the gate that holds the next send until the
// current reply has started. Entries belong to the conversation they were typed in and outlive
// the chat view: leaving for the library and coming back keeps them, and they go out only while
// their conversation is open. A workspace change drops them, with a notice giving the count.
import { create } from "zustand";
import type { ChatAttachment } from "../lib/chat-attachments";
import { pluralize } from "../lib/labels";
import type { DesktopUiMode } from "../types/session";
import { onUserIdChange } from "./auth-store";
import { useConnectionStore } from "./connection-store";
import { useSessionStore } from "./session-store";
import { useTimelineStore } from "./timeline-store";

/** A reply that never starts frees the gate after this long. */
export const SEND_GATE_RELEASE_MS = 15_000;

export const QUEUED_NOTICE = "Message queued and will send when the current agent run finishes.";

export interface QueuedMessage {
  id: number;
  /** The conversation open when it was typed; null when the first turn had no id yet. */
  conversationId: string | null;
  text: string;
  attachments: ChatAttachment[];
}

export interface Draft {
  text: string;
  attachments: ChatAttachment[];
}

/** How a send ended: handed to the gateway, or refused without sending (the draft stays). */
export type SendOutcome = "sent" | "refused";
export type SendOrQueueOutcome = SendOutcome | "queued";
export type ChatSend = (text: string, attachments?: ChatAttachment[]) => Promise<SendOutcome>;

interface ChatQueueState {
  entries: QueuedMessage[];
  gate: boolean;
  /**
   * Set when a queued send failed: it waits at the head of the queue until the link has been
   * lost and regained, since every attempt records the turn anew.
   */
  heldAfterFailure: boolean;
  /** A queued message the send path refused, handed back to the input bar. */
  returnedDraft: Draft | null;
  takeReturnedDraft: () => Draft | null;
  sendOrQueue: (
    text: string,
    attachments: ChatAttachment[],
    send: ChatSend,
  ) => Promise<SendOrQueueOutcome>;
  /** Sends the oldest entry of the open conversation when nothing holds it back. */
  drain: (send: ChatSend, runtimeReady: boolean) => void;
  clearGate: () => void;
  reset: () => void;
}

let releaseTimer: ReturnType<typeof setTimeout> | undefined;
let nextId = 1;

function stopReleaseTimer(): void {
  if (releaseTimer !== undefined) clearTimeout(releaseTimer);
  releaseTimer = undefined;
}

/** Modes whose turns answer with a stream: the gate waits for it, at most 15 s. */
function waitsForStream(mode: DesktopUiMode): boolean {
  return mode === "aiChat" || mode === "agent";
}

function belongsHere(entry: QueuedMessage, conversationId: string | null): boolean {
  return entry.conversationId === null || entry.conversationId === conversationId;
}

export const useChatQueueStore = create<ChatQueueState>()((set, get) => {
  const setGate = (mode: DesktopUiMode) => {
    stopReleaseTimer();
    set({ gate: true });
    if (waitsForStream(mode))
      releaseTimer = setTimeout(() => get().clearGate(), SEND_GATE_RELEASE_MS);
  };

  /** One send behind the gate; in modes without a stream the gate opens once it resolved. */
  const sendGated = async (entry: Draft, send: ChatSend): Promise<SendOutcome> => {
    const mode = useSessionStore.getState().currentMode;
    setGate(mode);
    try {
      const outcome = await send(entry.text, entry.attachments);
      if (outcome === "refused" || !waitsForStream(mode)) get().clearGate();
      return outcome;
    } catch (error) {
      get().clearGate();
      throw error;
    }
  };

  return {
    entries: [],
    gate: false,
    heldAfterFailure: false,
    returnedDraft: null,

    takeReturnedDraft: () => {
      const draft = get().returnedDraft;
      if (draft !== null) set({ returnedDraft: null });
      return draft;
    },

    sendOrQueue: async (text, attachments, send) => {
      const conversationId = useSessionStore.getState().conversationId;
      const { activeStreamItemId } = useTimelineStore.getState();
      const { gate, entries } = get();
      const waiting = entries.some((entry) => belongsHere(entry, conversationId));
      if (activeStreamItemId === null && !gate && !waiting) {
        return sendGated({ text, attachments }, send);
      }
      set({ entries: [...entries, { id: nextId++, conversationId, text, attachments }] });
      useTimelineStore.getState().appendSystemNotice({ variant: "info", text: QUEUED_NOTICE });
      return "queued";
    },

    drain: (send, runtimeReady) => {
      const { entries, gate, heldAfterFailure } = get();
      if (!runtimeReady || gate || heldAfterFailure) return;
      if (useTimelineStore.getState().activeStreamItemId !== null) return;
      const conversationId = useSessionStore.getState().conversationId;
      const entry = entries.find((candidate) => belongsHere(candidate, conversationId));
      if (entry === undefined) return;
      set({ entries: entries.filter((candidate) => candidate !== entry) });
      sendGated(entry, send).then(
        (outcome) => {
          if (outcome === "refused")
            set({ returnedDraft: { text: entry.text, attachments: entry.attachments } });
        },
        () => set({ entries: [entry, ...get().entries], heldAfterFailure: true }),
      );
    },

    clearGate: () => {
      stopReleaseTimer();
      if (get().gate) set({ gate: false });
    },

    reset: () => {
      stopReleaseTimer();
      set({ entries: [], gate: false, heldAfterFailure: false, returnedDraft: null });
    },
  };
});

/** The number of entries waiting in this conversation. */
export function queuedCount(
  entries: readonly QueuedMessage[],
  conversationId: string | null,
): number {
  return entries.filter((entry) => belongsHere(entry, conversationId)).length;
}

// A reply that starts opens the gate for the next message.
useTimelineStore.subscribe((state, previous) => {
  if (
    state.activeStreamItemId !== null &&
    state.activeStreamItemId !== previous.activeStreamItemId
  ) {
    useChatQueueStore.getState().clearGate();
  }
});

// A failed send is tried again once the link was lost and is back, never in a loop.
useConnectionStore.subscribe((state) => {
  const linkDown = state.status !== "connected" || state.runtimeState !== "ready";
  if (linkDown && useChatQueueStore.getState().heldAfterFailure) {
    useChatQueueStore.setState({ heldAfterFailure: false });
  }
});

useSessionStore.subscribe((state, previous) => {
  if (state.workspace?.path === previous.workspace?.path) return;
  const dropped = useChatQueueStore.getState().entries.length;
  useChatQueueStore.getState().reset();
  if (dropped > 0) {
    useTimelineStore.getState().appendSystemNotice({
      variant: "info",
      text: `${pluralize(dropped, "queued message")} dropped: the workspace changed.`,
    });
  }
});

onUserIdChange(() => useChatQueueStore.getState().reset());
