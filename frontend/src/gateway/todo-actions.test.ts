import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startGatewayHarness, type GatewayHarness } from "./test-support";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { useTodoStore } from "../stores/todo-store";
import { uninstallNativeDouble } from "../lib/native/testing";
import type { TodoScanResult } from "../lib/workspace-commands";
import { cancelTodoFix, requestTodoFix, scanWorkspaceTodos, TODO_TEXTS } from "./todo-actions";

const RAW = {
  text: "maybe later",
  fileUri: "/home/t/demo/a.ts",
  line: 4,
  type: "TODO",
  relativePath: "a.ts",
  column: null,
  assignee: null,
  riskScore: 30,
  riskLevel: "low",
} as const;
const RESULT: TodoScanResult = {
  todos: [RAW],
  summary: {
    total: 1,
    scannedFiles: 3,
    matchedFiles: 1,
    durationMs: 2,
    lastScanAt: "2026-01-01T00:00:00Z",
    byType: { TODO: 1 },
    byAssignee: {},
    highRiskCount: 0,
    staleCount: 0,
  },
};

let gateway: GatewayHarness;

function ready(status = "connected", runtimeState = "ready"): void {
  useConnectionStore.setState({
    status: status as "connected",
    runtimeState: runtimeState as "ready",
  });
}

beforeEach(() => {
  gateway = startGatewayHarness();
  useSessionStore.getState().setWorkspace({ path: "/home/t/demo", name: "demo" });
  useTodoStore.getState().reset();
  gateway.native.handle("workspace_scan_todos", () => RESULT);
  ready();
});
afterEach(() => uninstallNativeDouble());

describe("scan and sync", () => {
  it("stores the enriched items and sends the raw scan", async () => {
    await scanWorkspaceTodos();
    const state = useTodoStore.getState();
    expect(state).toMatchObject({
      workspaceId: "desktop:/home/t/demo",
      scanning: false,
      syncing: false,
      error: null,
    });
    expect(state.items).toEqual([
      { id: expect.any(String) as string, ...RAW, priority: "low", category: "general" },
    ]);
    expect(gateway.native.calls.find((call) => call.cmd === "workspace_scan_todos")?.args).toEqual({
      workspace: "/home/t/demo",
    });
    expect(gateway.sent()).toEqual([
      { type: "todo.sync", data: { workspaceId: "desktop:/home/t/demo", ...RESULT } },
    ]);
  });

  it.each([
    ["the gateway is disconnected", "disconnected", "idle", TODO_TEXTS.scanGatewayDown],
    ["the gateway is reconnecting", "reconnecting", "ready", TODO_TEXTS.scanGatewayDown],
    ["the runtime is not ready", "connected", "awaiting_handshake", TODO_TEXTS.scanRuntimeDown],
  ])("keeps the scan local when %s", async (_name, status, runtime, text) => {
    ready(status, runtime);
    await scanWorkspaceTodos();
    expect(useTodoStore.getState()).toMatchObject({ error: text, syncing: false });
    expect(useTodoStore.getState().items).toHaveLength(1);
    expect(gateway.sent()).toEqual([]);
  });

  it("reports a failed scan and keeps the last list", async () => {
    await scanWorkspaceTodos();
    gateway.native.handle("workspace_scan_todos", () => {
      throw new Error("Workspace path is not a directory");
    });
    await scanWorkspaceTodos();
    expect(useTodoStore.getState()).toMatchObject({
      error: "Workspace scan failed: Workspace path is not a directory",
      scanning: false,
    });
    expect(useTodoStore.getState().items).toHaveLength(1);
  });

  it("shows the new list as syncing while the sync is on its way", async () => {
    const seen: unknown[] = [];
    gateway.native.handle("ws_send", () => {
      const { items, scanning, syncing } = useTodoStore.getState();
      seen.push({ items: items.length, scanning, syncing });
      return null;
    });
    await scanWorkspaceTodos();
    expect(seen).toEqual([{ items: 1, scanning: false, syncing: true }]);
  });

  it("reports a failed sync", async () => {
    gateway.native.handle("ws_send", () => {
      throw new Error("not connected");
    });
    await scanWorkspaceTodos();
    expect(useTodoStore.getState()).toMatchObject({
      error: "Could not sync TODOs to gateway: not connected",
      syncing: false,
    });
  });

  it("refuses without a workspace", async () => {
    useSessionStore.getState().setWorkspace(null);
    await scanWorkspaceTodos();
    expect(useTodoStore.getState().error).toBe(TODO_TEXTS.scanNoWorkspace);
    expect(gateway.native.calls.some((call) => call.cmd === "workspace_scan_todos")).toBe(false);
  });
});

describe("fix requests", () => {
  it("marks the one item and sends its id", async () => {
    await requestTodoFix("id-1");
    expect(useTodoStore.getState().fixingTodoIds).toEqual(["id-1"]);
    expect(gateway.sent()).toEqual([
      { type: "todo.fixRequest", data: { todoId: "id-1", workspaceId: "desktop:/home/t/demo" } },
    ]);
  });

  it.each([
    ["without a workspace", "none", "connected", "ready", TODO_TEXTS.fixNoWorkspace],
    ["while disconnected", "open", "disconnected", "idle", TODO_TEXTS.fixGatewayDown],
    [
      "before the runtime is ready",
      "open",
      "connected",
      "awaiting_handshake",
      TODO_TEXTS.fixRuntimeDown,
    ],
  ])("is refused %s", async (_name, workspace, status, runtime, text) => {
    if (workspace === "none") useSessionStore.getState().setWorkspace(null);
    ready(status, runtime);
    await requestTodoFix("id-1");
    expect(useTodoStore.getState()).toMatchObject({ error: text, fixingTodoIds: [] });
    expect(gateway.sent()).toEqual([]);
  });

  it("unmarks the item when the request cannot be sent", async () => {
    gateway.native.handle("ws_send", () => {
      throw new Error("connection lost");
    });
    await requestTodoFix("id-1");
    expect(useTodoStore.getState()).toMatchObject({
      fixingTodoIds: [],
      error: "Could not start TODO fix: connection lost",
    });
  });

  it("cancels the active fix and clears every mark", async () => {
    useTodoStore.setState({ activeFixConversationId: "c1", fixingTodoIds: ["a", "b"] });
    await cancelTodoFix();
    expect(gateway.sent()).toEqual([{ type: "todo.fixCancel", data: { conversationId: "c1" } }]);
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: null,
      fixingTodoIds: [],
    });
  });

  it("a failed cancel changes nothing but the error", async () => {
    useTodoStore.setState({ activeFixConversationId: "c1", fixingTodoIds: ["a"] });
    gateway.native.handle("ws_send", () => {
      throw new Error("down");
    });
    await cancelTodoFix();
    expect(useTodoStore.getState()).toMatchObject({
      activeFixConversationId: "c1",
      fixingTodoIds: ["a"],
      error: "Could not cancel TODO fix: down",
    });
  });
});
