// The conductor's gateway messages: the pre-turn estimate, the savings summary and the
// spend-cap state. None is tied to a conversation; the latest one received wins. A malformed
// summary or cap state is ignored as a whole.
import { isObject } from "../lib/json";
import {
  useConductorStore,
  type HardCapState,
  type PreflightAlternative,
  type PreflightEstimate,
  type SavingsRow,
  type SavingsSummary,
} from "../stores/conductor-store";
import { readRiskHint } from "./approval-messages";
import type { RoutedMessage } from "./handler-registry";

const isNumber = (value: unknown): value is number => typeof value === "number";
const isFinite = (value: unknown): value is number => isNumber(value) && Number.isFinite(value);
const text = (value: unknown): string => (typeof value === "string" ? value : "");

function alternatives(value: unknown): PreflightAlternative[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isObject).map((entry) => ({
    provider: text(entry.provider),
    model: text(entry.model),
    delta: text(entry.delta),
  }));
}

/**
 * The estimate an "ai.preflight.estimate.result" carries. Only the members the banner and chip
 * draw are read; one without a suggested model or a cost cannot be drawn and is null.
 */
export function readEstimate(payload: Record<string, unknown>): PreflightEstimate | null {
  const suggested = isObject(payload.suggested) ? text(payload.suggested.model) : "";
  if (suggested === "" || !isFinite(payload.estimatedCostUSD)) return null;
  const range: unknown[] = Array.isArray(payload.estimatedCostRangeUSD)
    ? payload.estimatedCostRangeUSD
    : [];
  const [low, high] = range;
  const hint = readRiskHint(payload.guardianHint);
  return {
    suggested: { model: suggested },
    estimatedCostUSD: payload.estimatedCostUSD,
    estimatedCostRangeUSD: [
      isFinite(low) ? low : payload.estimatedCostUSD,
      isFinite(high) ? high : payload.estimatedCostUSD,
    ],
    riskLevel: text(payload.riskLevel),
    confidence: isFinite(payload.confidence) ? payload.confidence : 0,
    alternatives: alternatives(payload.alternatives),
    ...(hint === undefined ? {} : { guardianHint: hint }),
  };
}

function isSavingsRow(value: unknown): value is SavingsRow {
  return (
    isObject(value) &&
    typeof value.conversationId === "string" &&
    (value.title === null || typeof value.title === "string") &&
    isNumber(value.savingsUSD)
  );
}

/** The summary of an "ai.conductor.savings.result", or null when it is malformed. */
export function readSavingsSummary(payload: Record<string, unknown>): SavingsSummary | null {
  const summary = payload.summary;
  if (!isObject(summary)) return null;
  const valid =
    (summary.windowDays === 7 || summary.windowDays === 30) &&
    isFinite(summary.totalSavingsUSD) &&
    isNumber(summary.totalEstimatedCostUSD) &&
    isNumber(summary.totalSuggestedCostUSD) &&
    isNumber(summary.conversationCount) &&
    isNumber(summary.generatedAtMs) &&
    Array.isArray(summary.topSavings) &&
    summary.topSavings.every(isSavingsRow);
  return valid ? (summary as unknown as SavingsSummary) : null;
}

/** A cap is there (a missing member is malformed) and is null or a finite amount. */
const isCap = (record: Record<string, unknown>, key: string) =>
  Object.hasOwn(record, key) && (record[key] === null || isFinite(record[key]));

/** The cap state of "ai.conductor.hardcap.state" or ".hit" (`state`, else `budget`), or null. */
export function readHardCapState(payload: Record<string, unknown>): HardCapState | null {
  const state = payload.state ?? payload.budget;
  if (!isObject(state)) return null;
  const valid =
    isNumber(state.sessionUsedCents) &&
    isNumber(state.dailyUsedCents) &&
    typeof state.blocked === "boolean" &&
    (state.behavior === "warn" || state.behavior === "block") &&
    isCap(state, "sessionCapCents") &&
    isCap(state, "dailyCapCents");
  if (!valid) return null;
  return {
    sessionUsedCents: state.sessionUsedCents as number,
    dailyUsedCents: state.dailyUsedCents as number,
    sessionCapCents: state.sessionCapCents as number | null,
    dailyCapCents: state.dailyCapCents as number | null,
    blocked: state.blocked as boolean,
    behavior: state.behavior as HardCapState["behavior"],
  };
}

export function handleConductorMessage({ type, record }: RoutedMessage): void {
  const store = useConductorStore.getState();
  switch (type) {
    case "ai.preflight.estimate.result": {
      const estimate = readEstimate(record);
      if (estimate !== null) store.setEstimate(estimate);
      return;
    }
    case "ai.preflight.estimate.error":
      store.clearEstimate();
      return;
    case "ai.conductor.savings.result": {
      const summary = readSavingsSummary(record);
      if (summary === null) store.setSavingsLoading(false);
      else store.setSavings(summary);
      return;
    }
    case "ai.conductor.hardcap.state":
    case "ai.conductor.hardcap.hit": {
      const state = readHardCapState(record);
      if (state !== null) store.setHardCap(state);
      return;
    }
  }
}
