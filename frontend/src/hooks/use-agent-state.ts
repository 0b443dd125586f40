// The agent state derived from the stores, for the chat view and the sidebar: one vocabulary, so
// no view re-derives it from raw state.
import { useMemo } from "react";
import { snapshotOf, type AgentStateSnapshot } from "../lib/agent-state";
import { activityInScope } from "../lib/activity/activity-status";
import { useActivityStore, type ActivityEntity } from "../stores/activity-store";
import { pendingForView, useApprovalStore } from "../stores/approval-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { findAssistantItem, useTimelineStore } from "../stores/timeline-store";

export interface ToolCounts {
  activeTools: number;
  completedTools: number;
  failedTools: number;
}

/** The conversation's tool records in the runtime session's scope, counted by status. */
export function countScopedTools(
  items: readonly ActivityEntity[],
  conversationId: string | null,
  runtimeSessionId: string | null,
): ToolCounts {
  const counts: ToolCounts = { activeTools: 0, completedTools: 0, failedTools: 0 };
  for (const item of activityInScope(items, conversationId, runtimeSessionId)) {
    if (item.kind !== "tool") continue;
    if (item.status === "running") counts.activeTools += 1;
    else if (item.status === "completed") counts.completedTools += 1;
    else counts.failedTools += 1;
  }
  return counts;
}

export function useAgentState(): AgentStateSnapshot {
  const status = useConnectionStore((state) => state.status);
  const runtimeState = useConnectionStore((state) => state.runtimeState);
  const lastError = useConnectionStore((state) => state.lastError);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const conversationId = useSessionStore((state) => state.conversationId);
  const activeStreamItemId = useTimelineStore((state) => state.activeStreamItemId);
  const streamItem = useTimelineStore((state) =>
    state.activeStreamItemId === null
      ? undefined
      : findAssistantItem(state.timeline, state.activeStreamItemId),
  );
  const items = useActivityStore((state) => state.items);
  const pending = useApprovalStore((state) => state.pending);

  return useMemo(() => {
    const tools = countScopedTools(items, conversationId, runtimeSessionId);
    return snapshotOf({
      status,
      runtimeState,
      runtimeSessionId,
      lastError,
      activeStreamItemId,
      activeStreamStartedAt: streamItem?.ts ?? null,
      activeStreamHasContent: streamItem !== undefined && streamItem.content !== "",
      ...tools,
      pendingApprovalCount: pendingForView(pending, conversationId, runtimeSessionId).length,
    });
  }, [
    status,
    runtimeState,
    lastError,
    runtimeSessionId,
    conversationId,
    activeStreamItemId,
    streamItem,
    items,
    pending,
  ]);
}
