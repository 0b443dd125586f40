// The counts both the summary and the readiness panel show.
import { workspaceIdOf } from "../../gateway/workspace-identity";
import { inConversation } from "./scope";
import { useAgentStore, type AgentStatus } from "../../stores/agent-store";
import { useApprovalStore } from "../../stores/approval-store";
import { useCheckpointStore } from "../../stores/checkpoint-store";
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

const ACTIVE_AGENT_STATUSES: readonly AgentStatus[] = [
  "spawned",
  "running",
  "paused",
  "approval_required",
];

/** Agents of the shown conversation, and how many of them are still at work. */
export function useConversationAgentCounts(): { all: number; active: number } {
  const conversationId = useSessionStore((state) => state.conversationId);
  const all = useAgentStore((state) => inConversation(state.agents, conversationId).length);
  const active = useAgentStore(
    (state) =>
      inConversation(state.agents, conversationId).filter((agent) =>
        ACTIVE_AGENT_STATUSES.includes(agent.status),
      ).length,
  );
  return { all, active };
}

/** File checkpoints: all the store holds, and those of the open workspace (all without one). */
export function useCheckpointCounts(): { all: number; ofWorkspace: number } {
  const workspaceId = useSessionStore((state) => workspaceIdOf(state.workspace));
  const all = useCheckpointStore((state) => state.checkpoints.length);
  const ofWorkspace = useCheckpointStore(
    (state) =>
      state.checkpoints.filter((entry) => workspaceId === null || entry.workspaceId === workspaceId)
        .length,
  );
  return { all, ofWorkspace };
}
