// The streaming cell: the one assistant message in flight, as it will be stored. The timeline
// draws the reply; this cell yields the finished message the conversation store keeps. A new
// start replaces whatever is in flight; the store resets leave the cell alone.
import { atom } from "jotai";
import type { ChatMessage, MessageOrigin } from "../types/session";

export type StreamingMessage = ChatMessage & { role: "assistant" };

export const streamingMessageAtom = atom<StreamingMessage | null>(null);

export const startStreamAtom = atom(
  null,
  (_get, set, { id, model, origin }: { id: string; model?: string; origin?: MessageOrigin }) => {
    const message: StreamingMessage = { id, role: "assistant", content: "", ts: Date.now() };
    if (model !== undefined) message.model = model;
    if (origin !== undefined) message.origin = origin;
    set(streamingMessageAtom, message);
  },
);

/** The cell's message when it is filled and, with an id given, holds that id. */
function guarded(
  current: StreamingMessage | null,
  id: string | undefined,
): StreamingMessage | null {
  if (current === null) return null;
  return id === undefined || id === current.id ? current : null;
}

/** A bare text is appended without an id check. */
export const appendChunkAtom = atom(
  null,
  (get, set, input: string | { id?: string; chunk: string }) => {
    const { id, chunk } = typeof input === "string" ? { id: undefined, chunk: input } : input;
    const current = guarded(get(streamingMessageAtom), id);
    if (current === null) return;
    set(streamingMessageAtom, { ...current, content: current.content + chunk });
  },
);

export const setStreamTextAtom = atom(
  null,
  (get, set, { id, content }: { id?: string; content: string }) => {
    const current = guarded(get(streamingMessageAtom), id);
    if (current === null) return;
    set(streamingMessageAtom, { ...current, content });
  },
);

/**
 * Empties the cell and gives back its message (with `content` replaced when one is given, an
 * empty text included); null, leaving the cell as it is, when it is empty or holds another id.
 */
export const endStreamAtom = atom(
  null,
  (get, set, input?: { id?: string; content?: string }): StreamingMessage | null => {
    const current = guarded(get(streamingMessageAtom), input?.id);
    if (current === null) return null;
    set(streamingMessageAtom, null);
    return input?.content === undefined ? current : { ...current, content: input.content };
  },
);
