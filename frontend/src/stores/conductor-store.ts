// The Cost Conductor's state. For now it holds only the gateway guardian's latest verdict on a
// tool call; the conductor's own preferences, estimates and notices join it with that feature.
import { create } from "zustand";
import type { GuardianRiskLevel } from "./approval-store";
import { registerRuntimeReset } from "./runtime-reset";

export interface GuardianVerdictSnapshot {
  toolName: string;
  riskLevel: GuardianRiskLevel;
  source: "rules" | "ai";
  /** 0 to 1. */
  confidence: number;
  /** At most 8. */
  reasonCodes: string[];
  generatedAtMs: number;
}

interface ConductorState {
  guardianVerdict: GuardianVerdictSnapshot | null;
  /** The latest verdict replaces the previous one, whichever session it came from. */
  setGuardianVerdict: (verdict: GuardianVerdictSnapshot) => void;
  reset: () => void;
}

export const useConductorStore = create<ConductorState>()((set) => ({
  guardianVerdict: null,
  setGuardianVerdict: (verdict) => set({ guardianVerdict: verdict }),
  reset: () => set({ guardianVerdict: null }),
}));

// A verdict describes one user's tool calls: it goes with a change of user.
registerRuntimeReset("conductor", () => useConductorStore.getState().reset());
