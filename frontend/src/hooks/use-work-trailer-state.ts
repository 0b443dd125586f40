// The live work trailer's state for the open conversation, recomputed when the activity records,
// the conversation, the runtime session or the conversation's language change.
import { useMemo } from "react";
import {
  deriveWorkTrailerState,
  type WorkTrailerState,
} from "../lib/work-trailer/work-trailer-state";
import { useActivityStore } from "../stores/activity-store";
import { useSessionStore } from "../stores/session-store";

export function useWorkTrailerState(): WorkTrailerState {
  const items = useActivityStore((state) => state.items);
  const conversationId = useSessionStore((state) => state.conversationId);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const locale = useSessionStore((state) => state.conversationLocale);
  return useMemo(
    () => deriveWorkTrailerState(items, { conversationId, runtimeSessionId, locale }),
    [items, conversationId, runtimeSessionId, locale],
  );
}
