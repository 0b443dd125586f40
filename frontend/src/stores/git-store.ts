// The page's view of the open workspace's git state: the last status, the last diff and the
// last git write the agent ran. The agent's git tools feed it; the operations view reads it.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export interface GitStatusSummary {
  /** Git's short status text as the tool answered it. */
  rawStatus: string;
  branch: string | null;
  upstream: string | null;
  ahead: number | null;
  behind: number | null;
  updatedAt: number;
}

export interface GitDiffSummary {
  rawDiff: string;
  staged: boolean;
  updatedAt: number;
}

export interface GitOperation {
  tool: string;
  status: "completed" | "failed";
  summary: string;
  at: number;
}

export type GitStatusUpdate = Omit<GitStatusSummary, "updatedAt">;

interface GitState {
  status: GitStatusSummary | null;
  diff: GitDiffSummary | null;
  lastOperation: GitOperation | null;
  updateStatus: (status: GitStatusUpdate) => void;
  updateDiff: (diff: string, staged?: boolean) => void;
  recordOperation: (operation: Omit<GitOperation, "at">) => void;
  reset: () => void;
}

const INITIAL = { status: null, diff: null, lastOperation: null };

export const useGitStore = create<GitState>()((set) => ({
  ...INITIAL,
  updateStatus: (status) => set({ status: { ...status, updatedAt: Date.now() } }),
  updateDiff: (rawDiff, staged = false) =>
    set({ diff: { rawDiff, staged, updatedAt: Date.now() } }),
  recordOperation: (operation) => set({ lastOperation: { ...operation, at: Date.now() } }),
  reset: () => set(INITIAL),
}));

registerRuntimeReset("git", () => useGitStore.getState().reset());
