import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deliver, startGatewayHarness, type GatewayHarness } from "../test-support";
import { useActivityStore } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import type { ToolExecResult } from "../../lib/exec-tool";
import { clearToolCallExecutions } from "./tool-call-dispatch";

let harness: GatewayHarness;
/** Runs of exec_tool still waiting for their answer, in call order. */
let running: ((result: ToolExecResult) => void)[];

const READ = { success: true, result: { path: "a.txt", content: "hi" } };
const execCount = () => harness.native.calls.filter((call) => call.cmd === "exec_tool").length;
const sentTypes = () => harness.sent().map((message) => [message.type, message.status]);
const request = (data: Record<string, unknown> = {}) => ({
  type: "tool_call_request",
  data: { tool: "read_file", args: { path: "a.txt" }, requestId: "r1", ...data },
});

beforeEach(() => {
  vi.useFakeTimers();
  harness = startGatewayHarness();
  running = [];
  harness.native.handle(
    "exec_tool",
    () => new Promise<ToolExecResult>((resolve) => running.push(resolve)),
  );
  harness.native.handle("cancel_tool", () => ({
    success: false,
    error: "command process not found",
  }));
  useSessionStore.setState({ workspace: { path: "/w", name: "w" } });
  useActivityStore.getState().reset();
  clearToolCallExecutions();
});
afterEach(() => vi.useRealTimers());

/** Lets the deferred handler and every settled promise run. */
const settle = () => vi.advanceTimersByTimeAsync(0);

describe("tool requests from the gateway", () => {
  it("reports started, still_running every 15 s, then one answer", async () => {
    deliver(request({ conversationId: "c1", targetSession: "s1" }));
    await settle();
    await vi.advanceTimersByTimeAsync(30_000);
    running[0]?.(READ);
    await settle();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(harness.sent()).toEqual([
      {
        type: "tool_call_progress",
        requestId: "r1",
        conversationId: "c1",
        targetSession: "s1",
        status: "started",
        message: "read_file started",
        timestamp: expect.any(Number) as number,
      },
      expect.objectContaining({ status: "still_running", message: "read_file still_running" }),
      expect.objectContaining({ status: "still_running" }),
      {
        type: "tool_call_response",
        requestId: "r1",
        success: true,
        result: { success: true, path: "a.txt", content: "hi", size: 2 },
        conversationId: "c1",
        targetSession: "s1",
      },
    ]);
  });

  it("ignores a repeat while the first runs, and replays the answer within 10 minutes", async () => {
    deliver(request());
    await settle();
    deliver(request());
    await settle();
    expect(execCount()).toBe(1);
    running[0]?.(READ);
    await settle();
    await vi.advanceTimersByTimeAsync(120_000);
    deliver(request());
    await settle();
    expect(execCount()).toBe(1);
    expect(sentTypes()).toEqual([
      ["tool_call_progress", "started"],
      ["tool_call_response", undefined],
      ["tool_call_response", undefined],
    ]);
    expect(harness.sent()[2]).toEqual(harness.sent()[1]);
  });

  it("runs the tool again once the answer is older than 10 minutes", async () => {
    deliver(request());
    await settle();
    running[0]?.(READ);
    await settle();
    await vi.advanceTimersByTimeAsync(600_001);
    deliver(request());
    await settle();
    expect(execCount()).toBe(2);
  });

  it("forgets a request still running after 10 minutes, so a repeat runs it again", async () => {
    deliver(request());
    await settle();
    await vi.advanceTimersByTimeAsync(600_001);
    deliver(request());
    await settle();
    expect(execCount()).toBe(2);
  });

  it.each([
    ["no tool", { tool: undefined }],
    ["an empty tool", { tool: "" }],
    ["no requestId", { requestId: undefined }],
    ["a numeric requestId", { requestId: 7 }],
  ])("answers nothing for a request with %s", async (_case, data) => {
    deliver(request(data));
    await settle();
    expect(harness.sent()).toEqual([]);
    expect(useActivityStore.getState().items).toEqual([]);
  });

  it("answers a refusal without running anything", async () => {
    deliver(request({ tool: "git_log" }));
    await settle();
    expect(harness.sent()[1]).toMatchObject({ type: "tool_call_response", success: false });
    expect(execCount()).toBe(0);
  });

  it("keeps the activity entry in step with the call", async () => {
    deliver(request({ args: "not an object", conversationId: "c1" }));
    await settle();
    expect(useActivityStore.getState().items).toEqual([
      expect.objectContaining({
        id: "tool:r1",
        kind: "tool",
        name: "read_file",
        status: "running",
        conversationId: "c1",
        argsPreview: "not an object",
      }),
    ]);
    running[0]?.({ success: false, error: "file not found or not readable" });
    await settle();
    expect(useActivityStore.getState().items[0]).not.toHaveProperty("resultPreview");
    expect(useActivityStore.getState().items).toEqual([
      expect.objectContaining({
        id: "tool:r1",
        status: "failed",
        errorMessage: "file not found or not readable",
      }),
    ]);
  });
});

describe("tool_call_cancel", () => {
  it("reports cancelling and asks the core to cancel, even for an unknown run", async () => {
    deliver({ type: "tool_call_cancel", data: { requestId: "r9", reason: "user stopped it" } });
    deliver({ type: "tool_call_cancel", data: { requestId: "r8", conversationId: "c1" } });
    deliver({ type: "tool_call_cancel", data: {} });
    await settle();
    expect(harness.sent()).toEqual([
      {
        type: "tool_call_progress",
        requestId: "r9",
        status: "cancelling",
        message: "user stopped it",
        timestamp: expect.any(Number) as number,
      },
      {
        type: "tool_call_progress",
        requestId: "r8",
        status: "cancelling",
        message: "Tool call cancelling",
        timestamp: expect.any(Number) as number,
      },
    ]);
    expect(harness.native.calls.filter((call) => call.cmd === "cancel_tool")).toEqual([
      { cmd: "cancel_tool", args: { requestId: "r9" } },
      { cmd: "cancel_tool", args: { requestId: "r8" } },
    ]);
  });
});
