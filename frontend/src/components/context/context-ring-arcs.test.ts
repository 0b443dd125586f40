import { describe, expect, it } from "vitest";
import {
  formatCharCount,
  formatTokenCount,
  ringArcs,
  ringColour,
  SEGMENT_GAP_DEG,
} from "./context-ring-arcs";

const segments = (systemPrompt: number, tools: number, history: number, currentTurn: number) => ({
  systemPrompt,
  tools,
  history,
  currentTurn,
});

describe("ringArcs", () => {
  it.each([
    {
      name: "a budget of 0 draws no arcs",
      budgetTokens: 0,
      segments: segments(10, 10, 10, 10),
      arcs: [],
    },
    {
      name: "a full budget leaves four 2° gaps",
      budgetTokens: 1000,
      segments: segments(250, 250, 250, 250),
      arcs: [
        ["systemPrompt", 0, 88, 0.6],
        ["tools", 90, 88, 0.6],
        ["history", 180, 88, 1],
        ["currentTurn", 270, 88, 0.8],
      ],
    },
    {
      name: "each arc starts after the earlier full shares; a share under the gap is not drawn",
      budgetTokens: 3600,
      segments: segments(10, 900, 0, 1800),
      arcs: [
        ["tools", 1, 88, 0.6],
        ["currentTurn", 91, 178, 0.8],
      ],
    },
  ])("$name", ({ budgetTokens, segments: parts, arcs }) => {
    const drawn = ringArcs({ budgetTokens, segments: parts }).map((arc) => [
      arc.key,
      arc.startDeg,
      arc.sweepDeg,
      arc.opacity,
    ]);
    expect(drawn).toEqual(arcs);
  });

  it("covers the circle except the gaps when the segments fill the budget", () => {
    const arcs = ringArcs({ budgetTokens: 12345, segments: segments(1234, 2345, 5678, 3088) });
    const drawn = arcs.reduce((sum, arc) => sum + arc.sweepDeg, 0);
    expect(drawn).toBeCloseTo(360 - 4 * SEGMENT_GAP_DEG, 9);
  });
});

describe("numbers", () => {
  it.each([
    [999, "999", "999 chars"],
    [1000, "1.0K", "1.0K chars"],
    [12345, "12.3K", "12.3K chars"],
    [0, "0", "0 chars"],
  ])("%d shows as %s", (value, tokens, chars) => {
    expect(formatTokenCount(value)).toBe(tokens);
    expect(formatCharCount(value)).toBe(chars);
  });

  it.each([
    ["ok", "#14b8a6"],
    ["warn", "#f59e0b"],
    ["critical", "#ef4444"],
    ["anything", "#14b8a6"],
  ])("state %s draws %s", (state, colour) => {
    expect(ringColour(state)).toBe(colour);
  });
});
