// The git worktree and checkpoints of an agent's work unit, fetched over the gateway's REST API
// beside the agent messages. They are extra information: a failed fetch, or a gateway without
// those endpoints, leaves the agents as they are.
import { useAgentStore } from "../../stores/agent-store";
import type {
  AgentWorkspaceCheckpointEntry,
  AgentWorkspaceWorktreeEntry,
} from "../../stores/agent-types";

/** Where a work unit's worktree and checkpoints come from (the work-unit REST client). */
export interface WorkUnitWorkspaceSource {
  getAgentWorktree(workUnitId: string): Promise<AgentWorkspaceWorktreeEntry | null>;
  listAgentCheckpoints(workUnitId: string): Promise<AgentWorkspaceCheckpointEntry[]>;
}

// Filled by the work-unit REST client; until then hydration fetches nothing.
let source: WorkUnitWorkspaceSource | null = null;

/** Fills the place of the REST client; returns the undo. */
export function setWorkUnitWorkspaceSource(next: WorkUnitWorkspaceSource): () => void {
  source = next;
  return () => {
    if (source === next) source = null;
  };
}

const inFlight = new Set<string>();

/** Fetches one work unit's worktree and checkpoints, at most one fetch per work unit at a time. */
export async function hydrateAgentWorkspaceState(workUnitId: string): Promise<void> {
  const from = source;
  if (from === null || workUnitId === "" || inFlight.has(workUnitId)) return;
  inFlight.add(workUnitId);
  try {
    const [worktree, checkpoints] = await Promise.all([
      from.getAgentWorktree(workUnitId),
      from.listAgentCheckpoints(workUnitId),
    ]);
    // An agent gone meanwhile matches nothing, so nothing changes.
    useAgentStore.getState().setWorkspaceState(workUnitId, { worktree, checkpoints });
  } catch {
    // Extra information only: the agent list stays as the messages left it.
  } finally {
    inFlight.delete(workUnitId);
  }
}

/** Hydrates the distinct work units among the first `limit` agents that name one. */
export function hydrateKnownAgentWorkspaceState(limit = 10): void {
  const ids = useAgentStore
    .getState()
    .agents.flatMap((agent) => (agent.workUnitId ? [agent.workUnitId] : []))
    .slice(0, limit);
  for (const id of new Set(ids)) void hydrateAgentWorkspaceState(id);
}
