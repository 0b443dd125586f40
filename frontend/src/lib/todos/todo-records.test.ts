import { describe, expect, it } from "vitest";
import { coerceTodoCategories, coerceTodoItems, coerceTodoSummary } from "./todo-records";

const valid = { id: "t1", text: "fix it", fileUri: "/w/a.ts", line: 3, type: "FIXME" };

describe("gateway TODO items", () => {
  it.each([
    ["no id", { ...valid, id: undefined }],
    ["an empty text", { ...valid, text: "" }],
    ["a line given as text", { ...valid, line: "3" }],
    ["an infinite line", { ...valid, line: Infinity }],
    ["no type", { ...valid, type: undefined }],
    ["a type that is no marker", { ...valid, type: "BUG" }],
    ["a list", [valid]],
  ])("drops an item with %s", (_name, record) => {
    expect(coerceTodoItems([record])).toEqual([]);
  });

  it("takes optional fields of the right kind and leaves the others out", () => {
    const [item] = coerceTodoItems([
      {
        ...valid,
        relativePath: "a.ts",
        column: 4,
        sourceLine: "",
        assignee: 7,
        riskScore: 80,
        ageDays: "old",
        freshness: "stale",
        riskLevel: "extreme",
        priority: "high",
        category: "bugfix",
        unknown: true,
      },
    ]);
    expect(item).toEqual({
      ...valid,
      relativePath: "a.ts",
      column: 4,
      riskScore: 80,
      freshness: "stale",
      riskLevel: "extreme",
      priority: "high",
      category: "bugfix",
    });
  });

  it("reads a list only from a list", () => {
    expect(coerceTodoItems({ 0: valid })).toEqual([]);
  });
});

describe("gateway TODO summaries", () => {
  const summary = {
    total: 2,
    scannedFiles: 9,
    matchedFiles: 1,
    durationMs: 12,
    lastScanAt: "2026-01-01T00:00:00Z",
  };

  it("keeps numeric counts only and defaults the risk counts to 0", () => {
    expect(
      coerceTodoSummary({
        ...summary,
        byType: { TODO: 2, HACK: "x" },
        byAssignee: [1],
        staleCount: 1,
      }),
    ).toEqual({ ...summary, byType: { TODO: 2 }, byAssignee: {}, highRiskCount: 0, staleCount: 1 });
  });

  it.each([
    ["without lastScanAt", { ...summary, lastScanAt: undefined }],
    ["with a total given as text", { ...summary, total: "2" }],
    ["that is a list", [summary]],
  ])("is null %s", (_name, record) => {
    expect(coerceTodoSummary(record)).toBeNull();
  });

  it("reads categories only from an object, each list filtered", () => {
    expect(coerceTodoCategories({ bugfix: [valid, { id: "bad" }], other: "x" })).toEqual({
      bugfix: [valid],
      other: [],
    });
    expect(coerceTodoCategories([["bugfix", [valid]]])).toEqual({});
  });
});
