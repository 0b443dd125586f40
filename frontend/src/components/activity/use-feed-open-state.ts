// When the activity strip's details open and close by themselves: closed at first, closed when
// a new approval of the conversation starts waiting (the approval card needs the room), opened
// when the conversation's failures rise above the most seen so far.
import { useEffect, useRef, useState } from "react";
import { pendingForView, useApprovalStore } from "../../stores/approval-store";

export interface FeedOpenState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

export function useFeedOpenState(
  conversationId: string | null,
  runtimeSessionId: string | null,
  failedCount: number,
): FeedOpenState {
  const [open, setOpen] = useState(false);
  const mostFailures = useRef({ conversationId, count: 0 });
  const pending = useApprovalStore((state) => state.pending);
  const seenApprovals = useRef<ReadonlySet<string> | null>(null);

  useEffect(() => {
    const seen = mostFailures.current;
    if (seen.conversationId !== conversationId) {
      seen.conversationId = conversationId;
      seen.count = 0;
    }
    if (failedCount > seen.count) {
      seen.count = failedCount;
      setOpen(true);
    }
  }, [conversationId, failedCount]);

  useEffect(() => {
    const waiting = new Set(
      pendingForView(pending, conversationId, runtimeSessionId).map((approval) => approval.id),
    );
    const before = seenApprovals.current;
    seenApprovals.current = waiting;
    // Approvals already waiting when the strip appears are not new.
    if (before !== null && [...waiting].some((id) => !before.has(id))) setOpen(false);
  }, [pending, conversationId, runtimeSessionId]);

  return { open, setOpen };
}
