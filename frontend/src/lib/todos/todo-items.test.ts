import { describe, expect, it } from "vitest";
import type { TodoMarker, TodoScanItem } from "../workspace-commands";
import {
  categoryCounts,
  enrichTodoItem,
  inferTodoCategory,
  inferTodoPriority,
  riskiestTodos,
  sortTodoItems,
  type TodoItem,
} from "./todo-items";

const scanItem = (extra: Partial<TodoScanItem> = {}): TodoScanItem => ({
  text: "x",
  fileUri: "/w/a.ts",
  line: 1,
  type: "TODO",
  ...extra,
});
const item = (id: string, extra: Partial<TodoItem> = {}): TodoItem => ({
  id,
  ...scanItem(),
  ...extra,
});

describe("priority", () => {
  it.each<[TodoMarker, string, string]>([
    ["FIXME", "maybe later", "high"],
    ["NOTE", "this is URGENT", "high"],
    ["TODO", "Security review", "high"],
    ["TODO", "maybe later", "low"],
    ["TODO", "consider caching", "low"],
    ["TODO", "Nice to have: colours", "low"],
    ["NOTE", "how this works", "low"],
    ["HACK", "works around the parser", "medium"],
    ["TODO", "rename", "medium"],
  ])("%s %j is %s", (type, text, priority) => {
    expect(inferTodoPriority(type, text)).toBe(priority);
  });
});

describe("category", () => {
  it.each([
    ["address the latest docs", "testing"],
    ["add docs", "documentation"],
    ["prefix handling", "bugfix"],
    ["Clean up this mess", "refactoring"],
    ["Optimize the loop", "performance"],
    ["check auth header", "security"],
    ["implement paging", "feature"],
    ["deprecate the old call", "deprecation"],
    ["rename", "general"],
  ])("%j is %s", (text, category) => {
    expect(inferTodoCategory(text)).toBe(category);
  });
});

describe("enrichTodoItem", () => {
  it("puts the id first and adds priority and category, keeping the scan's fields", () => {
    const enriched = enrichTodoItem(scanItem({ type: "FIXME", text: "fix tests", riskScore: 40 }));
    expect(Object.keys(enriched)[0]).toBe("id");
    expect(enriched).toMatchObject({ riskScore: 40, priority: "high", category: "testing" });
  });

  it("gives distinct ids to items whose file, colon and line share their first 12 bytes", () => {
    const root = "/Users/devel/project/src";
    const ids = [
      enrichTodoItem(scanItem({ fileUri: `${root}/a.ts`, line: 1 })).id,
      enrichTodoItem(scanItem({ fileUri: `${root}/a.ts`, line: 2 })).id,
      enrichTodoItem(scanItem({ fileUri: `${root}/b.ts`, line: 1 })).id,
    ];
    expect(ids.every((id) => id.slice(0, 16) === ids[0]?.slice(0, 16))).toBe(true);
    expect(new Set(ids).size).toBe(3);
  });
});

describe("order", () => {
  it("ranks by risk, then FIXME, HACK, TODO, NOTE, then path, then line", () => {
    const items = [
      item("note", { type: "NOTE", riskScore: 70 }),
      item("todo", { type: "TODO", riskScore: 70 }),
      item("fixme", { type: "FIXME", riskScore: 70 }),
      item("hack", { type: "HACK", riskScore: 70 }),
      item("top", { type: "NOTE", riskScore: 90 }),
      item("none", { type: "FIXME" }),
      item("b2", { relativePath: "b.ts", line: 2, riskScore: 10 }),
      item("b1", { relativePath: "b.ts", line: 1, riskScore: 10 }),
      item("a9", { relativePath: "a.ts", line: 9, riskScore: 10 }),
      item("uri", { fileUri: "/w/0.ts", line: 3, riskScore: 10 }),
    ];
    expect(sortTodoItems(items).map((entry) => entry.id)).toEqual([
      "top",
      "fixme",
      "hack",
      "todo",
      "note",
      "uri",
      "a9",
      "b1",
      "b2",
      "none",
    ]);
  });

  it("offers the five riskiest; equal scores keep the store's order", () => {
    const equal = ["a", "b", "c", "d", "e", "f", "g"].map((id) => item(id, { riskScore: 50 }));
    expect(riskiestTodos(equal, 5).map((entry) => entry.id)).toEqual(["a", "b", "c", "d", "e"]);
    const mixed = [item("low"), item("mid", { riskScore: 40 }), item("high", { riskScore: 90 })];
    expect(riskiestTodos(mixed, 2).map((entry) => entry.id)).toEqual(["high", "mid"]);
  });

  it("lists at most eight categories, largest first, ties by name", () => {
    const sized = (count: number) => Array.from({ length: count }, (_, at) => item(`i${at}`));
    const categories = {
      zeta: sized(2),
      alpha: sized(2),
      big: sized(5),
      ...Object.fromEntries(["c1", "c2", "c3", "c4", "c5", "c6"].map((name) => [name, sized(1)])),
    };
    expect(categoryCounts(categories)).toEqual([
      { name: "big", count: 5 },
      { name: "alpha", count: 2 },
      { name: "zeta", count: 2 },
      { name: "c1", count: 1 },
      { name: "c2", count: 1 },
      { name: "c3", count: 1 },
      { name: "c4", count: 1 },
      { name: "c5", count: 1 },
    ]);
  });
});
