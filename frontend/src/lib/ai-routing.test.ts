import { describe, expect, it } from "vitest";
import {
  isExecutionRoute,
  isModelTier,
  isRuntimeExecutionMode,
  isSurfaceMode,
  isWorkflowPhase,
  normalizeExecutionRoute,
  normalizeRuntimeExecutionMode,
  normalizeSurfaceMode,
  normalizeWorkflowPhase,
} from "./ai-routing";

describe("routing recognisers", () => {
  it.each([
    ["surface mode", isSurfaceMode, normalizeSurfaceMode, "  PLAN ", "plan", "agent"],
    ["execution route", isExecutionRoute, normalizeExecutionRoute, " fix", "FIX", "BUILD"],
    ["workflow phase", isWorkflowPhase, normalizeWorkflowPhase, "Verify", "verify", "execute"],
    [
      "runtime mode",
      isRuntimeExecutionMode,
      normalizeRuntimeExecutionMode,
      "BACKGROUND-AGENT",
      "background-agent",
      "interactive",
    ],
  ] as const)(
    "%s: tolerant of spaces and case, else the fallback",
    (_name, is, normalize, loose, canonical, fallback) => {
      expect(is(loose)).toBe(true);
      expect(normalize(loose)).toBe(canonical);
      for (const other of ["", "   ", "unknown", 3, null, undefined]) {
        expect(is(other)).toBe(false);
        expect(normalize(other)).toBe(fallback);
      }
    },
  );

  it("takes a model tier only as spelled", () => {
    expect(isModelTier("premium")).toBe(true);
    expect(isModelTier("Premium")).toBe(false);
    expect(isModelTier(" simple")).toBe(false);
  });
});
