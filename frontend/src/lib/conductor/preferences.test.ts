import { describe, expect, it } from "vitest";
import { readConductorPreferences } from "./preferences";

describe("reading conductor preferences", () => {
  it.each([
    ["a known mode", { conductorMode: "pro" }, { mode: "pro" }],
    ["an unknown mode", { conductorMode: "turbo" }, {}],
    ["a negative threshold", { conductorCostThresholdCents: -5 }, { costThresholdCents: 0 }],
    ["a fractional threshold", { conductorCostThresholdCents: 12.7 }, { costThresholdCents: 12 }],
    ["a threshold that is text", { conductorCostThresholdCents: "50" }, {}],
    ["an infinite threshold", { conductorCostThresholdCents: Infinity }, {}],
    ["a negative cap", { conductorSessionCapCents: -1 }, {}],
    ["an uncapped session", { conductorSessionCapCents: null }, { sessionCapCents: null }],
    ["a fractional daily cap", { conductorDailyCapCents: 250.9 }, { dailyCapCents: 250 }],
    ["a flag that is not boolean", { conductorEnabled: "true" }, {}],
    ["a flag", { conductorBackgroundEstimation: false }, { backgroundEstimation: false }],
    ["a cap behaviour", { conductorHardCapBehavior: "block" }, { hardCapBehavior: "block" }],
    ["an unknown cap behaviour", { conductorHardCapBehavior: "stop" }, {}],
    ["a guardian mode", { guardianMode: "rules+ai" }, { guardianMode: "rules+ai" }],
    ["the guardian's auto-deny", { guardianBlockHighRisk: true }, { guardianBlockHighRisk: true }],
    ["keys of other features", { language: "de", aiModel: "gpt-4.1" }, {}],
  ])("%s", (_case, body, patch) => {
    expect(readConductorPreferences(body)).toEqual(patch);
  });

  it("takes the preferences from a truthy data member, else from the body itself", () => {
    const preferences = { conductorEnabled: true, conductorMode: "pro" };
    const patch = { enabled: true, mode: "pro" };
    expect(readConductorPreferences({ success: true, data: preferences })).toEqual(patch);
    expect(readConductorPreferences(preferences)).toEqual(patch);
    expect(readConductorPreferences({ data: null, conductorEnabled: true })).toEqual({
      enabled: true,
    });
  });

  it.each([[null], ["text"], [[1, 2]], [{ data: "text" }], [undefined]])(
    "finds nothing in %j",
    (body) => {
      expect(readConductorPreferences(body)).toBeNull();
    },
  );
});
