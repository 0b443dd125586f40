import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useTodoStore } from "../stores/todo-store";
import { deliver, startGatewayHarness } from "./test-support";

const todo = (id: string) => ({ id, text: "t", fileUri: "/w/a.ts", line: 1, type: "TODO" });
const summary = {
  total: 1,
  scannedFiles: 2,
  matchedFiles: 1,
  durationMs: 3,
  lastScanAt: "2026-01-01T00:00:00Z",
};

beforeEach(() => {
  startGatewayHarness();
  useTodoStore.getState().reset();
});
afterEach(() => uninstallNativeDouble());

describe("todo messages", () => {
  it("a list replaces the items and summary, clears the flags and the error", () => {
    useTodoStore.setState({ scanning: true, syncing: true, error: "old" });
    deliver({
      type: "todo.list",
      data: { workspaceId: "desktop:/w", todos: [todo("a"), { text: "no id" }], summary },
    });
    expect(useTodoStore.getState()).toMatchObject({
      workspaceId: "desktop:/w",
      items: [todo("a")],
      summary: { ...summary, byType: {}, byAssignee: {}, highRiskCount: 0, staleCount: 0 },
      scanning: false,
      syncing: false,
      error: null,
    });
    deliver({ type: "todo.list", data: { workspaceId: 3, summary: { total: 1 } } });
    expect(useTodoStore.getState()).toMatchObject({ workspaceId: null, items: [], summary: null });
  });

  it("categories come from an object only", () => {
    deliver({
      type: "todo.categorized",
      data: { workspaceId: "desktop:/w", categories: { bugfix: [todo("a")] } },
    });
    expect(useTodoStore.getState().categories).toEqual({ bugfix: [todo("a")] });
    deliver({ type: "todo.categorized", data: { categories: [todo("a")] } });
    expect(useTodoStore.getState()).toMatchObject({ categories: {}, workspaceId: null });
  });

  it("follows a fix from start to completion", () => {
    deliver({ type: "todo.fixStarted", data: { conversationId: "c0" } });
    expect(useTodoStore.getState().fixingTodoIds).toEqual([]);
    deliver({ type: "todo.fixStarted", data: { todoId: "a", conversationId: "c1" } });
    deliver({ type: "todo.fixStarted", data: { todoId: "a" } });
    deliver({ type: "todo.fixStarted", data: { todoId: "b" } });
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: "c1",
      fixingTodoIds: ["a", "b"],
    });
    deliver({ type: "todo.fixComplete", data: { todoId: "a", conversationId: "other" } });
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: "c1",
      fixingTodoIds: ["b"],
    });
    deliver({ type: "todo.fixComplete", data: { todoId: "b", conversationId: "c1" } });
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: null,
      fixingTodoIds: [],
    });
  });

  it("an error without ids clears every fixing mark but keeps the fix conversation", () => {
    useTodoStore.setState({ scanning: true, syncing: true });
    deliver({ type: "todo.fixStarted", data: { todoId: "a", conversationId: "c1" } });
    deliver({ type: "todo.fixStarted", data: { todoId: "b" } });
    deliver({ type: "todo.error", data: {} });
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: "c1",
      fixingTodoIds: [],
      scanning: false,
      syncing: false,
      error: "Todo operation failed.",
    });
    deliver({ type: "todo.error", data: { message: "Fix failed", conversationId: "c1" } });
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: null,
      error: "Fix failed",
    });
  });
});
