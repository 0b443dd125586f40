// The Cost Conductor's side of the socket: an estimate for every draft the desktop sends, a
// savings summary for every window it asks about, and spend-cap states pushed on demand.
import type { GatewayFrame } from "@quorvantel/shared";
import type { FakeGateway } from "./gateway.js";
import { isObject } from "./json.js";

/** The estimate every draft gets: a cheaper model suggested, two alternatives. */
export const DEMO_ESTIMATE = {
  suggested: { provider: "openai", model: "gpt-4.1-mini" },
  estimatedCostUSD: 0.012,
  estimatedCostRangeUSD: [0.008, 0.02],
  riskLevel: "low",
  confidence: 0.82,
  alternatives: [
    { provider: "openai", model: "gpt-4.1", delta: "+$0.030 · higher quality" },
    { provider: "anthropic", model: "claude-sonnet-4", delta: "+$0.041 · best for refactors" },
  ],
};

/** The savings of a window, as the demo account's history would give them. */
export function demoSavings(windowDays: 7 | 30, now = Date.now()) {
  const week = windowDays === 7;
  return {
    windowDays,
    totalSavingsUSD: week ? 1.84 : 6.3,
    totalEstimatedCostUSD: week ? 4.1 : 14.75,
    totalSuggestedCostUSD: week ? 2.26 : 8.45,
    conversationCount: week ? 12 : 41,
    generatedAtMs: now,
    topSavings: [
      { conversationId: "conv-1", title: "Fix the failing build", savingsUSD: week ? 0.62 : 1.9 },
      { conversationId: "c0ffee12-3456-7890", title: null, savingsUSD: week ? 0.35 : 1.1 },
    ],
  };
}

/** A spend-cap state as the gateway reports it. */
export interface CapState {
  sessionUsedCents: number;
  dailyUsedCents: number;
  sessionCapCents: number | null;
  dailyCapCents: number | null;
  blocked: boolean;
  behavior: "warn" | "block";
}

export interface Conductor {
  /** Sends a cap state to every connection ("ai.conductor.hardcap.state", or ".hit"). */
  pushCapState(state: CapState, type?: "state" | "hit"): number;
}

const windowOf = (frame: GatewayFrame): 7 | 30 =>
  isObject(frame.data) && frame.data.windowDays === 30 ? 30 : 7;

export function installConductor(gateway: FakeGateway): Conductor {
  gateway.script({
    match: { type: "ai.preflight.estimate.request" },
    reply: () => [{ type: "ai.preflight.estimate.result", data: DEMO_ESTIMATE }],
  });
  gateway.script({
    match: { type: "ai.conductor.savings.request" },
    reply: (frame) => [
      { type: "ai.conductor.savings.result", data: { summary: demoSavings(windowOf(frame)) } },
    ],
  });
  return {
    pushCapState: (state, type = "state") =>
      gateway.send({ type: `ai.conductor.hardcap.${type}`, data: { state } }),
  };
}
