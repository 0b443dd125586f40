// Tool reports through the real dispatch into the activity trace.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useActivityStore, type ToolActivity } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import type { GatewayRecord } from "../gateway-record";
import { deliver, startGatewayHarness } from "../test-support";
import { mobilePreviewPlace } from "./store-places";

let previewTold: GatewayRecord[];
const undo: (() => void)[] = [];
const items = () => useActivityStore.getState().items;
const tools = () => items().filter((item): item is ToolActivity => item.kind === "tool");

beforeEach(() => {
  startGatewayHarness();
  useActivityStore.getState().reset();
  useSessionStore.getState().setConversationId("open");
  previewTold = [];
  undo.push(
    mobilePreviewPlace.fill({ notifyMobilePreviewOnWrite: (record) => previewTold.push(record) }),
  );
});

afterEach(() => {
  undo.splice(0).forEach((step) => step());
  uninstallNativeDouble();
});

const report = (type: string, data: Record<string, unknown>) => deliver({ type, data });

describe("tool reports", () => {
  it("starts and completes a streamed tool call", () => {
    report("ai.stream.tool.start", {
      toolId: "t1",
      toolName: "read_file",
      args: { path: "a.ts" },
      conversationId: "open",
    });
    report("ai.stream.tool.start", { toolId: "t2" });
    expect(tools()).toMatchObject([
      {
        id: "tool:t1",
        kind: "tool",
        name: "read_file",
        argsPreview: '{"path":"a.ts"}',
        conversationId: "open",
        targetSession: null,
        status: "running",
      },
    ]);
    report("ai.stream.tool.complete", {
      toolId: "t1",
      success: false,
      message: "denied",
      executionTime: 12,
    });
    report("ai.stream.tool.complete", { toolId: "unknown" });
    expect(tools()).toMatchObject([
      { status: "failed", errorMessage: "denied", executionTimeMs: 12 },
    ]);
    expect(previewTold).toHaveLength(2);
  });

  it("builds an execution entry from the fallback fields, the result cut to 400 characters", () => {
    report("tool_execution_started", {
      toolCallId: "t1",
      tool: "run_command",
      arguments: "ls -la",
      result: "y".repeat(500),
      executionTimeMs: 7,
    });
    expect(tools()).toEqual([
      expect.objectContaining({
        id: "tool:t1",
        toolId: "t1",
        name: "run_command",
        conversationId: "open",
        argsPreview: "ls -la",
        resultPreview: "y".repeat(400),
        executionTimeMs: 7,
        status: "running",
      }),
    ]);
  });

  it("takes a result from data, never the message's own body", () => {
    report("tool_execution_started", { toolId: "t1", toolName: "x" });
    report("tool_execution_started", { toolId: "t2", toolName: "y", data: { lines: 3 } });
    deliver({
      type: "tool_execution_started",
      payload: { toolId: "t3", toolName: "z", data: [1] },
    });
    expect(tools().map((tool) => tool.resultPreview)).toEqual([undefined, '{"lines":3}', "[1]"]);
  });

  it.each([
    ["tool_execution_completed", {}, "completed", undefined, 1],
    ["tool_execution_completed", { success: false, error: "exit 1" }, "failed", "exit 1", 1],
    ["tool_execution_error", { statusMessage: "killed" }, "failed", "killed", 0],
    [
      "tool_execution_status",
      { statusType: "Completed", success: false },
      "completed",
      undefined,
      0,
    ],
    ["tool_execution_status", { statusType: "ERROR", message: "boom" }, "failed", "boom", 0],
    ["tool_execution_status", { statusType: "in_progress" }, "running", undefined, 0],
  ])("%s %j after a start: %s", (type, extra, status, error, told) => {
    report("tool_execution_started", { toolId: "t1", toolName: "shell" });
    report(type, { toolId: "t1", toolName: "shell", ...extra });
    expect(tools()).toHaveLength(1);
    expect(tools()[0]?.status).toBe(status);
    expect(tools()[0]?.errorMessage).toBe(error);
    expect(previewTold).toHaveLength(told);
  });

  it("creates a finished entry for a tool never reported as started, and ignores unknown statuses", () => {
    report("tool_execution_completed", { requestId: "r9", name: "git_commit", executionTime: 30 });
    report("tool_execution_status", { toolId: "t5", toolName: "x", statusType: "paused" });
    expect(tools()).toMatchObject([{ id: "tool:r9", status: "completed", executionTimeMs: 30 }]);
  });

  it("keeps the latest aggregated activity list per request, for the session only", () => {
    useSessionStore.getState().setRuntimeSessionId("s1");
    const update = (label: string, extra: Record<string, unknown> = {}) =>
      report("ai.activity.update", {
        requestId: "a1",
        conversationId: "open",
        items: [{ id: "i1", label, status: "in_progress" }],
        ...extra,
      });
    update("Reading");
    update("Testing");
    update("Elsewhere", { targetSession: "s2" });
    report("ai.activity.update", { items: [] });
    expect(items()).toMatchObject([
      { id: "activity:a1", kind: "activity-update", items: [{ label: "Testing" }] },
    ]);
  });
});
