import { beforeEach, describe, expect, it } from "vitest";
import { useConductorStore } from "../stores/conductor-store";
import { deliver, startGatewayHarness } from "./test-support";

const SUMMARY = {
  windowDays: 7,
  totalSavingsUSD: 1.84,
  totalEstimatedCostUSD: 4.1,
  totalSuggestedCostUSD: 2.26,
  conversationCount: 12,
  generatedAtMs: 1_700_000_000_000,
  topSavings: [{ conversationId: "conv-1", title: null, savingsUSD: 0.62 }],
};

const CAP = {
  sessionUsedCents: 620,
  dailyUsedCents: 620,
  sessionCapCents: 500,
  dailyCapCents: null,
  blocked: true,
  behavior: "block",
};

const ESTIMATE = {
  suggested: { model: "gpt-4.1-mini" },
  estimatedCostUSD: 0.012,
  estimatedCostRangeUSD: [0.008, 0.02],
  riskLevel: "low",
  confidence: 0.82,
  alternatives: [{ provider: "openai", model: "gpt-4.1", delta: "+$0.030" }],
};

const withSummary = (change: Record<string, unknown>) => ({ summary: { ...SUMMARY, ...change } });

beforeEach(() => {
  startGatewayHarness();
  useConductorStore.getState().reset();
});

describe("savings results", () => {
  it.each<[string, Record<string, unknown>, boolean]>([
    ["a valid summary", withSummary({}), true],
    ["a 30-day window", withSummary({ windowDays: 30 }), true],
    ["a 14-day window", withSummary({ windowDays: 14 }), false],
    ["an infinite total", withSummary({ totalSavingsUSD: Infinity }), false],
    ["a count that is text", withSummary({ conversationCount: "12" }), false],
    ["a row without a conversation id", withSummary({ topSavings: [{ savingsUSD: 1 }] }), false],
    [
      "a row whose title is a number",
      withSummary({ topSavings: [{ conversationId: "c", title: 5, savingsUSD: 1 }] }),
      false,
    ],
    ["no summary", { totals: SUMMARY }, false],
  ])("%s is taken: %s, and the loading ends either way", (_case, data, taken) => {
    useConductorStore.getState().setSavingsLoading(true);
    deliver({ type: "ai.conductor.savings.result", data });
    const { savings, savingsLoading } = useConductorStore.getState();
    expect(savings !== null).toBe(taken);
    expect(savingsLoading).toBe(false);
  });

  it("keeps the previous summary when a malformed one arrives", () => {
    deliver({ type: "ai.conductor.savings.result", data: withSummary({}) });
    deliver({ type: "ai.conductor.savings.result", data: withSummary({ windowDays: 14 }) });
    expect(useConductorStore.getState().savings?.windowDays).toBe(7);
  });
});

describe("cap states", () => {
  const withoutDailyCap: Record<string, unknown> = { ...CAP };
  delete withoutDailyCap.dailyCapCents;
  it.each<[string, string, Record<string, unknown>, boolean]>([
    ["a state with a null daily cap", "ai.conductor.hardcap.state", { state: CAP }, true],
    ["a hit carrying a budget", "ai.conductor.hardcap.hit", { budget: CAP }, true],
    [
      "a state without the daily cap member",
      "ai.conductor.hardcap.state",
      { state: withoutDailyCap },
      false,
    ],
    [
      "an unknown behaviour",
      "ai.conductor.hardcap.state",
      { state: { ...CAP, behavior: "stop" } },
      false,
    ],
    [
      "blocked that is not boolean",
      "ai.conductor.hardcap.hit",
      { state: { ...CAP, blocked: 1 } },
      false,
    ],
    [
      "an infinite session cap",
      "ai.conductor.hardcap.state",
      { state: { ...CAP, sessionCapCents: Infinity } },
      false,
    ],
  ])("%s is taken: %s", (_case, type, data, taken) => {
    deliver({ type, data });
    expect(useConductorStore.getState().hardCap).toEqual(taken ? CAP : null);
  });
});

describe("estimates", () => {
  it("stores a result, keeps it until an error clears it", () => {
    deliver({ type: "ai.preflight.estimate.result", payload: ESTIMATE });
    expect(useConductorStore.getState().estimate).toEqual(ESTIMATE);
    deliver({ type: "ai.preflight.estimate.result", payload: { riskLevel: "low" } });
    expect(useConductorStore.getState().estimate).toEqual(ESTIMATE);
    deliver({ type: "ai.preflight.estimate.error", payload: { error: "busy" } });
    expect(useConductorStore.getState().estimate).toBeNull();
  });

  it("reads the guardian hint and fills a missing range with the cost", () => {
    const withoutRange: Record<string, unknown> = { ...ESTIMATE };
    delete withoutRange.estimatedCostRangeUSD;
    const guardianHint = {
      riskLevel: "high",
      riskReasons: [{ code: "rm", message: "Deletes files" }],
      source: "rules",
      confidence: 0.9,
    };
    deliver({ type: "ai.preflight.estimate.result", data: { ...withoutRange, guardianHint } });
    expect(useConductorStore.getState().estimate).toMatchObject({
      estimatedCostRangeUSD: [0.012, 0.012],
      guardianHint: { riskLevel: "high", riskReasons: [{ code: "rm", message: "Deletes files" }] },
    });
  });
});
