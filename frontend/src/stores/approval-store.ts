// The gateway's approval records as the page mirrors them: the approvals still open and the
// decisions already made. A tool call that needs approval waits here for its record. The
// gateway's approval messages fill these lists; until their handlers are in place the lists
// stay empty, so a call that must wait ends with the approval flow's own error.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export type ApprovalDecision =
  "approved" | "rejected" | "timeout" | "executed" | "failed" | "cancelled";

/** An approval still open: one tool run, or a batch of them decided together. */
export interface PendingApproval {
  id: string;
  conversationId: string | null;
  targetSession?: string | null;
  /** The tool run a single approval decides; its id when absent. */
  toolRunId?: string;
  kind?: "batch";
  /** The tool runs of a batch approval. */
  batch?: { id: string }[];
}

export interface ResolvedApproval {
  id: string;
  conversationId: string | null;
  targetSession?: string | null;
  decision: ApprovalDecision;
}

interface ApprovalState {
  pending: PendingApproval[];
  resolved: ResolvedApproval[];
  reset: () => void;
}

export const useApprovalStore = create<ApprovalState>()((set) => ({
  pending: [],
  resolved: [],
  reset: () => set({ pending: [], resolved: [] }),
}));

registerRuntimeReset("approval", () => useApprovalStore.getState().reset());
