import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useConductorStore, type HardCapState } from "../../stores/conductor-store";
import { hardCapHeadline } from "./ConductorHardCapBanner";
import { ConductorSavingsCard } from "./ConductorSavingsCard";
import { capFromField, thresholdFromField } from "./ConductorSettingsPanel";

const STATE: HardCapState = {
  sessionUsedCents: 100,
  dailyUsedCents: 100,
  sessionCapCents: null,
  dailyCapCents: null,
  blocked: true,
  behavior: "block",
};

describe("cap banner headline", () => {
  it.each<[string, Partial<HardCapState>, string]>([
    ["session over its cap", { sessionCapCents: 50, dailyCapCents: 50 }, "Session cap exceeded"],
    [
      "only the day over its cap",
      { sessionCapCents: 500, dailyCapCents: 50 },
      "Daily cap exceeded",
    ],
    ["use equal to the caps", { sessionCapCents: 100, dailyCapCents: 100 }, "Cost cap exceeded"],
    ["no caps", {}, "Cost cap exceeded"],
  ])("%s", (_case, change, headline) => {
    expect(hardCapHeadline({ ...STATE, ...change })).toBe(headline);
  });
});

describe("settings fields", () => {
  it.each([
    ["", null],
    ["  ", null],
    ["12.345", 1235],
    ["0", 0],
    ["-1", undefined],
    ["abc", undefined],
  ])("a cap typed as %j is %j cents", (text, cents) => {
    expect(capFromField(text)).toBe(cents);
  });

  it.each([
    ["", 0],
    ["0.5", 50],
    ["abc", undefined],
  ])("a threshold typed as %j is %j cents", (text, cents) => {
    expect(thresholdFromField(text)).toBe(cents);
  });
});

describe("savings card", () => {
  beforeEach(() => useConductorStore.getState().reset());
  afterEach(cleanup);

  it("counts one conversation in the singular and shows nothing while the conductor is off", () => {
    useConductorStore.getState().setSavings({
      windowDays: 7,
      totalSavingsUSD: 0.004,
      totalEstimatedCostUSD: 1,
      totalSuggestedCostUSD: 1,
      conversationCount: 1,
      generatedAtMs: 0,
      topSavings: [],
    });
    const { container } = render(<ConductorSavingsCard />);
    expect(container.textContent).toBe("");
    act(() => useConductorStore.getState().setPreferences({ enabled: true }));
    const card = screen.getByRole("region", { name: "Cost Conductor savings" });
    expect(card.textContent).toContain("$0.00 saved this week");
    expect(card.textContent).toContain("1 conversation · vs. claude-opus-4-7 baseline");
    expect(screen.queryByRole("button", { name: "Show top conversations" })).toBeNull();
  });
});
