// The Cost Conductor's records: the account's conductor and guardian preferences, the pre-turn
// estimate, spend-cap state, savings summary and the guardian's verdict on a tool call.
import type { ApprovalRiskHint, GuardianRiskLevel } from "../approvals/approval-types";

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
