// The Cost Conductor's state: the account's conductor and guardian preferences (kept at the
// gateway, read once per signed-in user), the latest pre-turn estimate, spend-cap state and
// savings summary the gateway reported, and the guardian's latest verdict on a tool call.
import { create } from "zustand";
import type {
  ConductorPreferences,
  GuardianVerdictSnapshot,
  HardCapState,
  PreflightEstimate,
  SavingsSummary,
} from "../lib/conductor/conductor-types";
import { registerRuntimeReset } from "./runtime-reset";

export type * from "../lib/conductor/conductor-types";

interface ConductorState extends ConductorPreferences {
  estimate: PreflightEstimate | null;
  hardCap: HardCapState | null;
  savings: SavingsSummary | null;
  savingsLoading: boolean;
  guardianLastVerdict: GuardianVerdictSnapshot | null;
  /** Whether this user's preferences were read from the gateway (or the read gave up). */
  preferencesRead: boolean;
  setEstimate: (estimate: PreflightEstimate) => void;
  clearEstimate: () => void;
  setHardCap: (state: HardCapState | null) => void;
  /** Also ends the loading. */
  setSavings: (summary: SavingsSummary) => void;
  setSavingsLoading: (loading: boolean) => void;
  /** The latest verdict replaces the previous one, whichever session it came from. */
  setGuardianVerdict: (verdict: GuardianVerdictSnapshot) => void;
  setPreferences: (patch: Partial<ConductorPreferences>) => void;
  markPreferencesRead: () => void;
  reset: () => void;
}

/** The preferences of an account that has set none; the conductor is off until chosen. */
export const DEFAULT_CONDUCTOR_PREFERENCES: Readonly<ConductorPreferences> = {
  enabled: false,
  mode: "pilot",
  costThresholdCents: 50,
  backgroundEstimation: true,
  autoDetectEnabled: false,
  sessionCapCents: null,
  dailyCapCents: null,
  hardCapBehavior: "warn",
  guardianMode: "off",
  guardianBlockHighRisk: false,
};

const INITIAL = {
  ...DEFAULT_CONDUCTOR_PREFERENCES,
  estimate: null,
  hardCap: null,
  savings: null,
  savingsLoading: false,
  guardianLastVerdict: null,
  preferencesRead: false,
};

export const useConductorStore = create<ConductorState>()((set) => ({
  ...INITIAL,
  setEstimate: (estimate) => set({ estimate }),
  clearEstimate: () => set({ estimate: null }),
  setHardCap: (hardCap) => set({ hardCap }),
  setSavings: (savings) => set({ savings, savingsLoading: false }),
  setSavingsLoading: (savingsLoading) => set({ savingsLoading }),
  setGuardianVerdict: (verdict) => set({ guardianLastVerdict: verdict }),
  setPreferences: (patch) => set(patch),
  markPreferencesRead: () => set({ preferencesRead: true }),
  reset: () => set(INITIAL),
}));

// Preferences, savings (with conversation titles), cap state, estimate and verdict all belong
// to one user: a change of signed-in user starts the next one from the defaults.
registerRuntimeReset("conductor", () => useConductorStore.getState().reset());
