import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { pageAtomStore } from "../atoms/atom-store";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useCapabilityStore } from "../stores/capability-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { dispatchWsEvent } from "./dispatch";
import { getWsResumeSnapshot } from "./resume-state";
import {
  deliver,
  recordFeaturePlaces,
  replaceClaimant,
  replacePlace,
  startGatewayHarness,
  type GatewayHarness,
} from "./test-support";

let harness: GatewayHarness;
let places: ReturnType<typeof recordFeaturePlaces>;

beforeEach(() => {
  harness = startGatewayHarness();
  places = recordFeaturePlaces();
});

afterEach(() => {
  places.undo();
  uninstallNativeDouble();
});

function inRunningSession(): void {
  useSessionStore.setState({
    runtimeSessionId: "rs-1",
    conversationId: "c-1",
    workspace: { path: "/w/a", name: "a" },
  });
  useConnectionStore.getState().setRuntimeState("ready");
}

const reachedPlaces = () => places.received.map(({ place }) => place);

describe("routing by the catalogue", () => {
  it.each([
    ["stream_token", { conversationId: "c-1" }, "chatStream"],
    ["ai.stream.chunk", { conversationId: "c-1" }, "chatStream"],
    ["stream_token", { conversationId: "c-2" }, null],
    ["stream_token", { conversationId: "c-1", targetSession: "rs-2" }, null],
    ["context.usage.update", { targetSession: "rs-2" }, "contextUsage"],
    ["agent_response", { conversationId: "c-2" }, null],
    ["ai.plan.started", { conversationId: "c-9" }, null],
    ["ai.plan.step.start", { conversationId: "c-9", targetSession: "rs-1" }, "plan"],
    ["ai.plan.step.start", { targetSession: "rs-2" }, null],
    ["ai.plan.chat_answer", { conversationId: "c-9", targetSession: "rs-2" }, "plan"],
    ["cascade.step.failed", { conversationId: "c-1" }, "cascade"],
    ["ai.tdd.phase", { targetSession: "rs-2" }, null],
    ["tool_execution_completed", { targetSession: "rs-1" }, "toolLifecycle"],
    ["agent.workunit.timeline.appended", { workspaceId: "desktop:/w/b" }, null],
    ["agent.workunit.timeline.appended", { workspaceId: "desktop:/w/a" }, "agent"],
    ["cloud_agent_response", { workspaceId: "desktop:/w/b" }, null],
    ["cloud_agent_error", { workspaceId: "desktop:/w/b" }, "agent"],
    ["checkpoint.created", { checkpoint: { workspaceId: "desktop:/w/b" } }, null],
    ["checkpoint.created", { checkpoint: { targetSession: "rs-2" } }, null],
    ["checkpoint.created", { checkpoint: { workspaceId: "desktop:/w/a" } }, "checkpoint"],
    ["checkpoint.list.response", { workspaceId: "desktop:/w/b" }, null],
    ["checkpoint.error", { workspaceId: "desktop:/w/b" }, "checkpoint"],
    ["tool_approval_required", { targetSession: "rs-2" }, null],
    ["guardian.tool.classified", { targetSession: "rs-2" }, "approval"],
    ["conversation_created", { conversationId: "c-2", targetSession: "rs-2" }, "conversation"],
    ["workspace.worktree.create", { targetSession: "rs-2" }, null],
    ["workspace.worktree.create", { targetSession: "rs-1" }, "workUnit"],
    ["todo.error", {}, "todo"],
    ["ai.conductor.hardcap.hit", {}, "conductor"],
    ["library.registry.refreshed", {}, "library"],
    ["snapshot.unknown", {}, null],
    ["agent_starting", {}, null],
    ["debug.error", {}, null],
    ["balance_info", {}, null],
  ])("%s with %j reaches %s", (type, data, place) => {
    inRunningSession();
    deliver({ type, data });
    expect(reachedPlaces()).toEqual(place === null ? [] : [place]);
  });

  it.each([
    ["tool_call_request", "toolRequest"],
    ["mcp.server.start", "mcpRequest"],
    ["fs:list_directory", "fileList"],
    ["file_list", "fileList"],
    ["read_file", "fileRead"],
    ["terminal_operation_request", "terminalOperation"],
    ["git.status", "gitStatus"],
    ["get_conversation", "conversationRequest"],
    ["execute_mobile_command", "mobileCommand"],
  ])("starts %s in %s on a later turn, never inside the relay callback", async (type, place) => {
    deliver({ type, requestId: "r-1", data: { workspaceId: "desktop:/elsewhere" } });
    expect(reachedPlaces()).toEqual([]);
    await vi.waitFor(() => expect(reachedPlaces()).toEqual([place]));
    expect(places.received[0]?.message.requestId).toBe("r-1");
  });

  it("hands the MCP requests the frame as received and the others the flattened record", async () => {
    deliver({ type: "mcp.tool.execute", requestId: "m-1", data: { serverId: "s" } });
    deliver({ type: "todo.list", payload: { items: [] }, data: { ignored: true } });
    await vi.waitFor(() => expect(places.received).toHaveLength(2));
    const [todo, mcp] = places.received;
    expect(mcp?.message.record).toEqual({
      type: "mcp.tool.execute",
      requestId: "m-1",
      data: { serverId: "s" },
    });
    expect(todo?.message.record).toEqual({
      type: "todo.list",
      payload: { items: [] },
      data: { ignored: true },
      items: [],
    });
  });

  it("exposes an inner type as the record's subtype and routes by the frame's own", () => {
    const seen: unknown[] = [];
    const undo = replacePlace("agent", ({ type, record }) => void seen.push([type, record.type]));
    deliver({ type: "background_agent_response", data: { type: "agent_list" } });
    undo();
    expect(seen).toEqual([["background_agent_response", "agent_list"]]);
  });

  it("drops frames that are not objects with a text type, after marking the link alive", () => {
    useConnectionStore.setState({ status: "disconnected", lastError: "old" });
    for (const frame of [null, [], "text", { type: 3 }, { data: {} }]) deliver(frame);
    expect(reachedPlaces()).toEqual([]);
    expect(useConnectionStore.getState()).toMatchObject({ status: "connected", lastError: null });
  });

  it("lets the claimants take a frame first, in order, before it is counted or routed", () => {
    const asked: string[] = [];
    const undoMcp = replaceClaimant("mcpManager", () => (asked.push("mcp"), false));
    const undoKeys = replaceClaimant("keyManagement", (frame) => {
      asked.push("keys");
      return frame.requestId === "byok-1";
    });
    deliver({ type: "error", requestId: "byok-1", message: "bad key" });
    deliver({ type: "stream_token", requestId: "byok-1", replaySeq: 4, data: {} });
    undoMcp();
    undoKeys();
    expect(asked).toEqual(["mcp", "keys", "mcp", "keys"]);
    expect(useConnectionStore.getState().lastError).toBeNull();
    expect(getWsResumeSnapshot(null)).toEqual({});
    expect(reachedPlaces()).toEqual([]);
  });
});

describe("dropped messages", () => {
  it.each([
    ["library.skill.installed", { secret: "tok-1" }, "its place is not built"],
    ["a.type.nobody.sends", { secret: "tok-1" }, "not in the catalogue"],
  ])("logs %s at debug level with its type only", (type, data, why) => {
    places.undo();
    const debug = vi.spyOn(console, "debug").mockImplementation(() => undefined);
    deliver({ type, data });
    expect(debug.mock.calls).toEqual([[`[gateway] dropped ${type}: ${why}`]]);
    debug.mockRestore();
  });
});

describe("relay status and error events", () => {
  it.each([
    ["connecting", "awaiting_handshake"],
    ["connected", "awaiting_handshake"],
    ["reconnecting", "awaiting_handshake"],
    ["disconnected", "idle"],
  ] as const)("status %s leaves the session %s", (status, runtimeState) => {
    inRunningSession();
    useConnectionStore.getState().setError("old");
    dispatchWsEvent({ kind: "status", status }, pageAtomStore);
    expect(useConnectionStore.getState()).toMatchObject({ status, runtimeState, lastError: null });
    expect(useSessionStore.getState().runtimeSessionId).toBe(
      status === "disconnected" ? null : "rs-1",
    );
  });

  it("puts an error event on the error line without touching the link state", () => {
    useConnectionStore.setState({ status: "connected", runtimeState: "ready" });
    dispatchWsEvent({ kind: "error", message: "read failed" }, pageAtomStore);
    expect(useConnectionStore.getState()).toMatchObject({
      status: "connected",
      runtimeState: "ready",
      lastError: "read failed",
    });
  });
});

describe("session rejection", () => {
  it.each([
    ["error", { message: "top" }, "top", false],
    ["auth.error", { data: { message: "inner" } }, "inner", true],
    ["error", {}, "Gateway rejected the desktop runtime connection.", false],
  ])("%s %j tears the session down with %s", (type, fields, text, disconnects) => {
    inRunningSession();
    useCapabilityStore.getState().hydrate({ capabilities: ["chat"] });
    deliver({ type: "hello_ack", sessionId: "rs-1", sessionToken: "tok" });
    deliver({ type, ...fields });
    expect(useConnectionStore.getState()).toMatchObject({
      status: "disconnected",
      runtimeState: "idle",
      lastError: text,
    });
    expect(useSessionStore.getState()).toMatchObject({
      runtimeSessionId: null,
      conversationId: null,
    });
    expect(useCapabilityStore.getState().hydrated).toBe(false);
    expect(getWsResumeSnapshot(null)).toEqual({});
    expect(harness.native.calls.some((call) => call.cmd === "ws_disconnect")).toBe(disconnects);
  });
});

describe("failed deferred requests", () => {
  const failing = (place: Parameters<typeof replacePlace>[0]) =>
    replacePlace(place, () => Promise.reject(new Error("boom")));

  it.each([
    [
      "file_list",
      "fileList",
      { requestId: "r1" },
      { type: "file_list", requestId: "r1", data: { requestId: "r1", files: [], error: "boom" } },
    ],
    [
      "fs:read_file",
      "fileRead",
      { path: "a.txt" },
      {
        type: "file_content",
        requestId: "unknown",
        data: { requestId: "unknown", path: "a.txt", content: "", error: "boom" },
      },
    ],
    [
      "git.status",
      "gitStatus",
      { requestId: "g" },
      { type: "git.status.result", data: { requestId: "g", success: false, error: "boom" } },
    ],
  ] as const)("%s answers the gateway with the error", async (type, place, data, answer) => {
    const undo = failing(place);
    deliver({ type, data });
    await vi.waitFor(() => expect(harness.sent()).toEqual([answer]));
    undo();
  });

  it.each([
    ["mcp.server.stop", "mcpRequest", "boom"],
    ["execute_mobile_command", "mobileCommand", "boom"],
    ["get_conversation_history", "conversationRequest", null],
  ] as const)("%s leaves %j on the error line and sends nothing", async (type, place, error) => {
    let settled = false;
    const undo = replacePlace(place, () =>
      Promise.reject(new Error("boom")).finally(() => (settled = true)),
    );
    deliver({ type, data: {} });
    await vi.waitFor(() => expect(settled).toBe(true));
    await vi.waitFor(() => expect(useConnectionStore.getState().lastError).toBe(error));
    expect(harness.sent()).toEqual([]);
    undo();
  });

  it("lets a feature answer its own failures", async () => {
    const failures: string[] = [];
    const undo = replacePlace(
      "terminalOperation",
      () => {
        throw new Error("no shell");
      },
      { onFailure: (message, text) => failures.push(`${message.type}: ${text}`) },
    );
    deliver({ type: "terminal_operation_request", data: {} });
    await vi.waitFor(() => expect(failures).toEqual(["terminal_operation_request: no shell"]));
    undo();
  });
});
