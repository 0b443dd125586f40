import { describe, expect, it } from "vitest";
import { formatDateSafe } from "./format-date";
import {
  basename,
  capabilityLabel,
  pluralize,
  routeLabel,
  surfaceLabel,
  workflowPhaseLabel,
} from "./labels";

describe("label functions", () => {
  it.each([
    [surfaceLabel, "agent", "Agent"],
    [surfaceLabel, "cascade", "Cascade"],
    [surfaceLabel, "studio", "studio"],
    [surfaceLabel, "", undefined],
    [surfaceLabel, undefined, undefined],
    [routeLabel, "ARCHITECT", "Architect"],
    [routeLabel, "fast", "fast"],
    [workflowPhaseLabel, "brainstorm", "Brainstorm"],
    [workflowPhaseLabel, "default", "Default"],
    [workflowPhaseLabel, "analyze", "analyze"],
    [workflowPhaseLabel, "toString", "toString"],
  ] as const)("%o(%o) -> %o", (label, value, expected) => {
    expect(label(value)).toBe(expected);
  });

  it.each([
    ["cloud_agent", "Background agents"],
    ["plan_mode", "Plan mode"],
    ["git_worktree_sync", "git worktree sync"],
  ])("capabilityLabel(%o) -> %o", (cap, expected) => {
    expect(capabilityLabel(cap)).toBe(expected);
  });

  it.each([
    [1, "file", undefined, "1 file"],
    [0, "file", undefined, "0 files"],
    [3, "entry", "entries", "3 entries"],
    [1, "entry", "entries", "1 entry"],
  ])("pluralize(%o, %o, %o) -> %o", (count, singular, plural, expected) => {
    expect(pluralize(count, singular, plural)).toBe(expected);
  });

  it.each([
    ["/home/a/project/", "project"],
    ["C:\\Users\\a\\file.txt", "file.txt"],
    ["src/lib\\mixed.ts", "mixed.ts"],
    ["plain", "plain"],
    ["///", ""],
  ])("basename(%o) -> %o", (path, expected) => {
    expect(basename(path)).toBe(expected);
  });

  it("formats a date in the user's locale, or the fallback", () => {
    const date = new Date(2026, 11, 17, 15, 30);
    expect(formatDateSafe(date.toISOString())).toBe(date.toLocaleDateString());
    expect(formatDateSafe(date.getTime())).toBe(date.toLocaleDateString());
    expect(formatDateSafe("")).toBe("unknown");
    expect(formatDateSafe(null)).toBe("unknown");
    expect(formatDateSafe("not a date", "—")).toBe("—");
  });
});
