import { useState } from "react";
import { useContextUsage } from "../../stores/context-usage-store";
import { resetSlots } from "../../stores/runtime-reset";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { ContextRing } from "./ContextRing";
import { ContextRingPopover } from "./ContextRingPopover";

/** A fresh conversation: the session's, the timeline and the activity trace start empty. */
function startNewChat(): void {
  useSessionStore.getState().startNewConversation();
  useTimelineStore.getState().reset();
  resetSlots(["activity"]);
}

/** The active conversation's context ring, with its breakdown above it; nothing without a report. */
export function ConversationContextBadge() {
  const conversationId = useSessionStore((state) => state.conversationId);
  const usage = useContextUsage(conversationId);
  // Opened for one conversation: switching conversations closes it.
  const [openFor, setOpenFor] = useState<string | null>(null);
  if (usage === null || conversationId === null) return null;
  const open = openFor === conversationId;
  return (
    <div className="qv-context-badge">
      <ContextRing usage={usage} onActivate={() => setOpenFor(open ? null : conversationId)} />
      {open && (
        <div className="qv-context-badge__popover">
          <ContextRingPopover
            usage={usage}
            onNewChat={startNewChat}
            onClose={() => setOpenFor(null)}
          />
        </div>
      )}
    </div>
  );
}
