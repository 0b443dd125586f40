// The Cost Conductor's state: the account's conductor and guardian preferences (kept at the
// gateway, read once per signed-in user), the latest pre-turn estimate, spend-cap state and
// savings summary the gateway reported, and the guardian's latest verdict on a tool call.
import { create } from "zustand";
import type { ApprovalRiskHint, GuardianRiskLevel } from "./approval-store";
import { registerRuntimeReset } from "./runtime-reset";

export type ConductorMode = "pilot" | "pro" | "off";
export type HardCapBehavior = "warn" | "block";
export type DesktopGuardianMode = "off" | "rules-only" | "rules+ai";

export interface ConductorPreferences {
  enabled: boolean;
  mode: ConductorMode;
  /** Whole cents. */
  costThresholdCents: number;
  backgroundEstimation: boolean;
  autoDetectEnabled: boolean;
  /** Whole cents; null is uncapped. */
  sessionCapCents: number | null;
  dailyCapCents: number | null;
  hardCapBehavior: HardCapBehavior;
  guardianMode: DesktopGuardianMode;
  guardianBlockHighRisk: boolean;
}

export interface PreflightAlternative {
  provider: string;
  model: string;
  delta: string;
}

/** The gateway's estimate of the next turn, as it sent it (only these members are read). */
export interface PreflightEstimate {
  suggested: { model: string };
  estimatedCostUSD: number;
  estimatedCostRangeUSD: [number, number];
  riskLevel: string;
  /** 0 to 1. */
  confidence: number;
  alternatives: PreflightAlternative[];
  guardianHint?: ApprovalRiskHint;
}

export interface HardCapState {
  sessionUsedCents: number;
  dailyUsedCents: number;
  sessionCapCents: number | null;
  dailyCapCents: number | null;
  blocked: boolean;
  behavior: HardCapBehavior;
}

export interface SavingsRow {
  conversationId: string;
  title: string | null;
  savingsUSD: number;
}

export interface SavingsSummary {
  windowDays: 7 | 30;
  totalSavingsUSD: number;
  totalEstimatedCostUSD: number;
  totalSuggestedCostUSD: number;
  conversationCount: number;
  generatedAtMs: number;
  topSavings: SavingsRow[];
}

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
