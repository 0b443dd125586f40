// Commands run for another device, through the real dispatch and stream handling, with the
// clock under the test's control.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { deliver, startGatewayHarness, type GatewayHarness } from "../test-support";
import {
  COMMAND_TIMED_OUT,
  MOBILE_COMMAND_TIMEOUT_MS,
  resetRemoteCommands,
  WORKSPACE_MISMATCH,
} from "./remote-commands";
import { resetStreamTrackers } from "./stream-handlers";

let gateway: GatewayHarness;
const WORKSPACE_ID = "desktop:/w/app";

beforeEach(() => {
  vi.useFakeTimers();
  gateway = startGatewayHarness();
  resetStreamTrackers();
  useTimelineStore.getState().reset();
  useSessionStore.setState({
    workspace: { path: "/w/app", name: "app" },
    runtimeSessionId: "rs-1",
    conversationId: "c-1",
    messages: [{ id: "old", role: "assistant", content: "earlier", ts: 1 }],
  });
});

afterEach(() => {
  resetRemoteCommands();
  vi.useRealTimers();
  uninstallNativeDouble();
});

interface Frame {
  type: string;
  data: Record<string, unknown>;
}
const sent = () => gateway.sent() as unknown as Frame[];
const results = () => sent().filter((frame) => frame.type === "command_execution_result");

async function command(data: Record<string, unknown>): Promise<void> {
  deliver({ type: "execute_mobile_command", data: { workspaceId: WORKSPACE_ID, ...data } });
  await vi.advanceTimersByTimeAsync(0);
}

describe("a command for another device", () => {
  it("runs as an agent turn and answers with the reply's text and totals", async () => {
    await command({ command: "run the tests", requestId: "m-1" });
    expect(sent()).toHaveLength(1);
    expect(sent()[0]).toMatchObject({
      type: "ai_chat_stream",
      data: {
        requestId: "m-1",
        messageId: "m-1",
        message: "run the tests",
        conversationId: "c-1",
        targetSession: "rs-1",
        workspaceId: WORKSPACE_ID,
        workspaceRoot: "/w/app",
        mode: "agent",
        history: [
          { role: "assistant", content: "earlier" },
          { role: "user", content: "run the tests" },
        ],
      },
    });
    expect(Object.keys(sent()[0]?.data ?? {})).not.toContain("permissionMode");
    expect(useTimelineStore.getState().timeline[0]).toMatchObject({
      kind: "user-text",
      id: "m-1",
      content: "run the tests",
      origin: "mobile",
    });

    deliver({ type: "stream_start", data: { messageId: "m-1", conversationId: "c-1" } });
    deliver({
      type: "stream_token",
      data: { messageId: "m-1", conversationId: "c-1", text: "All " },
    });
    deliver({
      type: "stream_complete",
      data: {
        messageId: "m-1",
        conversationId: "c-1",
        fullResponse: "All green",
        model: "quor-1",
        totalTokens: 12,
        cost: 0.5,
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(results()).toEqual([
      {
        type: "command_execution_result",
        data: {
          workspaceId: WORKSPACE_ID,
          requestId: "m-1",
          success: true,
          result: { message: "All green", model: "quor-1", totalTokens: 12, cost: 0.5 },
          timestamp: expect.any(String) as string,
        },
      },
    ]);
    // The reply carries the command's id and is kept beside it.
    expect(useSessionStore.getState().messages.map((m) => [m.id, m.role, m.content])).toEqual([
      ["old", "assistant", "earlier"],
      ["m-1", "user", "run the tests"],
      ["m-1", "assistant", "All green"],
    ]);
    // Settled once: the time-out no longer answers.
    await vi.advanceTimersByTimeAsync(MOBILE_COMMAND_TIMEOUT_MS);
    expect(results()).toHaveLength(1);
  });

  it.each([
    [{ message: "model overloaded" }, "model overloaded"],
    [{ error: "quota" }, "quota"],
    [{}, "Mobile command failed on desktop"],
  ])("a stream error %j answers failure %j", async (fields, error) => {
    await command({ command: "go", requestId: "m-2" });
    deliver({ type: "stream_error", data: { messageId: "m-2", conversationId: "c-1", ...fields } });
    await vi.advanceTimersByTimeAsync(0);
    expect(results().map((frame) => frame.data)).toMatchObject([
      { requestId: "m-2", success: false, error },
    ]);
  });

  it("a stream that never completes is answered after 120 s", async () => {
    await command({ command: "go", requestId: "m-3" });
    await vi.advanceTimersByTimeAsync(MOBILE_COMMAND_TIMEOUT_MS - 1);
    expect(results()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(results().map((frame) => frame.data)).toMatchObject([
      { requestId: "m-3", success: false, error: COMMAND_TIMED_OUT },
    ]);
    expect(COMMAND_TIMED_OUT).toBe("Desktop command timed out after 120000ms");
  });

  it("a repeated id restarts the wait: the first timer does not settle the second", async () => {
    await command({ command: "one", requestId: "m-4" });
    await vi.advanceTimersByTimeAsync(60_000);
    await command({ command: "two", requestId: "m-4" });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(results()).toEqual([]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(results()).toHaveLength(1);
  });

  it("another workspace is answered with the mismatch at once and nothing is recorded", async () => {
    await command({ command: "go", requestId: "m-5", workspaceId: "desktop:/elsewhere" });
    expect(sent()).toEqual([
      {
        type: "command_execution_result",
        data: {
          workspaceId: "desktop:/elsewhere",
          requestId: "m-5",
          success: false,
          error: WORKSPACE_MISMATCH,
          timestamp: expect.any(String) as string,
        },
      },
    ]);
    expect(useTimelineStore.getState().timeline).toEqual([]);
  });

  it.each([
    ["no command", { requestId: "m-6" }],
    ["no request id", { command: "go" }],
    ["another desktop's session", { command: "go", requestId: "m-6", targetSession: "rs-2" }],
  ])("%s: ignored", async (_name, data) => {
    await command(data);
    expect(sent()).toEqual([]);
    expect(useTimelineStore.getState().timeline).toEqual([]);
  });

  it("a failed hand-over answers failure and shows the error", async () => {
    let calls = 0;
    gateway.native.handle("ws_send", () => {
      calls += 1;
      if (calls === 1) throw new Error("queue closed");
      return null;
    });
    useSessionStore.setState({ conversationId: null, messages: [] });
    await command({ command: "go", requestId: "m-7", conversationId: "c-9" });
    expect(useSessionStore.getState().conversationId).toBe("c-9");
    expect(useConnectionStore.getState().lastError).toBe("queue closed");
    expect(results().map((frame) => frame.data)).toMatchObject([
      { requestId: "m-7", success: false, error: "queue closed" },
    ]);
  });
});
