// The counts both the summary and the readiness panel show.
import { inConversation } from "../../lib/operations/scope";
import { useApprovalStore } from "../../stores/approval-store";
import { useCommandStore } from "../../stores/command-store";
import { useSessionStore } from "../../stores/session-store";

/** Open approvals of the shown conversation. */
export function usePendingApprovalCount(): number {
  const conversationId = useSessionStore((state) => state.conversationId);
  return useApprovalStore((state) => inConversation(state.pending, conversationId).length);
}

/** Shell runs still running, of every conversation. */
export function useRunningCommandCount(): number {
  return useCommandStore((state) => state.runs.filter((run) => run.status === "running").length);
}
