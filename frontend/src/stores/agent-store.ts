// The page's mirror of the gateway's background and cloud agents, in order of first arrival.
// Only gateway messages write it: an action the user sends changes nothing here until the
// gateway's answer arrives. Entries live until the workspace-scoped reset.
import { create } from "zustand";
import type {
  AgentArtifactEntry,
  AgentEntry,
  AgentLogEntry,
  AgentStatus,
  AgentTimelineEntry,
  AgentWorkspaceCheckpointEntry,
  AgentWorkspaceWorktreeEntry,
} from "./agent-types";
import { registerRuntimeReset } from "./runtime-reset";

export * from "./agent-types";

/** What `setWorkspaceState` changes: each part only when given; a null worktree clears it. */
export interface AgentWorkspaceState {
  worktree?: AgentWorkspaceWorktreeEntry | null;
  checkpoints?: AgentWorkspaceCheckpointEntry[];
}

export interface AgentStoreState {
  agents: AgentEntry[];
  /**
   * Appends an agent with a new id; merges into a known one, where every key the entry has
   * replaces the stored value (a key present with no value clears it).
   */
  upsert(entry: AgentEntry): void;
  /** Keeps the error message when none is given. */
  setStatus(id: string, status: AgentStatus, errorMessage?: string): void;
  setProgress(id: string, progress: number): void;
  /** Also sets `logsCount`. */
  setLogs(id: string, logs: AgentLogEntry[]): void;
  /** Also sets `artifactsCount`. */
  setArtifacts(id: string, artifacts: AgentArtifactEntry[]): void;
  setTimeline(id: string, timeline: AgentTimelineEntry[]): void;
  /**
   * On the first agent whose id or work unit id matches: replaces the item with the same id or
   * appends it, then keeps the timeline oldest first (stable; no time stamp counts as 0).
   */
  appendTimeline(agentOrWorkUnitId: string, item: AgentTimelineEntry): void;
  /** On the first agent whose id or work unit id matches. */
  setWorkspaceState(agentOrWorkUnitId: string, state: AgentWorkspaceState): void;
  remove(id: string): void;
  forConversation(conversationId: string | null): AgentEntry[];
  reset(): void;
}

type Patch = (entry: AgentEntry) => Partial<AgentEntry>;

function byTime(a: { timestamp?: number }, b: { timestamp?: number }): number {
  return (a.timestamp ?? 0) - (b.timestamp ?? 0);
}

export const useAgentStore = create<AgentStoreState>()((set, get) => {
  /** Changes the first entry the test picks; nothing when none does. */
  const patchWhere = (matches: (entry: AgentEntry) => boolean, patch: Patch) => {
    const { agents } = get();
    const index = agents.findIndex(matches);
    const entry = agents[index];
    if (entry === undefined) return;
    const next = agents.slice();
    next[index] = { ...entry, ...patch(entry), updatedAt: Date.now() };
    set({ agents: next });
  };
  const patchById = (id: string, patch: Patch) => patchWhere((entry) => entry.id === id, patch);
  const byAgentOrWorkUnit = (id: string) => (entry: AgentEntry) =>
    entry.id === id || (entry.workUnitId ?? null) === id;

  return {
    agents: [],
    upsert: (entry) => {
      const now = Date.now();
      const { agents } = get();
      const index = agents.findIndex((known) => known.id === entry.id);
      const known = agents[index];
      if (known === undefined) {
        set({
          agents: [
            ...agents,
            {
              ...entry,
              createdAt: entry.createdAt ?? now,
              updatedAt: entry.updatedAt ?? now,
            },
          ],
        });
        return;
      }
      const next = agents.slice();
      next[index] = { ...known, ...entry, updatedAt: entry.updatedAt ?? now };
      set({ agents: next });
    },
    setStatus: (id, status, errorMessage) =>
      patchById(id, () => (errorMessage === undefined ? { status } : { status, errorMessage })),
    setProgress: (id, progress) => patchById(id, () => ({ progress })),
    setLogs: (id, logs) => patchById(id, () => ({ logs, logsCount: logs.length })),
    setArtifacts: (id, artifacts) =>
      patchById(id, () => ({ artifacts, artifactsCount: artifacts.length })),
    setTimeline: (id, timeline) => patchById(id, () => ({ timeline })),
    appendTimeline: (agentOrWorkUnitId, item) =>
      patchWhere(byAgentOrWorkUnit(agentOrWorkUnitId), (entry) => {
        const timeline = (entry.timeline ?? []).filter((known) => known.id !== item.id);
        const at = (entry.timeline ?? []).findIndex((known) => known.id === item.id);
        timeline.splice(at === -1 ? timeline.length : at, 0, item);
        // Array.prototype.sort is stable, so equal time stamps keep their order.
        return { timeline: timeline.sort(byTime) };
      }),
    setWorkspaceState: (agentOrWorkUnitId, state) =>
      patchWhere(byAgentOrWorkUnit(agentOrWorkUnitId), () => ({
        ...(state.worktree === undefined ? {} : { worktree: state.worktree }),
        ...(state.checkpoints === undefined ? {} : { checkpoints: state.checkpoints }),
      })),
    remove: (id) => set({ agents: get().agents.filter((entry) => entry.id !== id) }),
    forConversation: (conversationId) =>
      get().agents.filter((entry) => entry.conversationId === conversationId),
    reset: () => set({ agents: [] }),
  };
});

registerRuntimeReset("agent", () => useAgentStore.getState().reset());
