// The conversation's card of a tool call that waits for approval, as the tool-request handler
// writes it: added once when the wait begins, with a preview read from the workspace, then
// moved through the decision, the run and its live output to the answer.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startGatewayHarness, type GatewayHarness } from "../test-support";
import { useApprovalStore } from "../../stores/approval-store";
import { resolvedApproval, singleApproval } from "../../lib/approvals/approval-testing";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import type { ToolApprovalItem } from "../../lib/timeline-types";
import type { ToolExecResult } from "../../lib/exec-tool";
import type { ToolCallRequest } from "./tool-call-types";
import { resetToolChunkListener, setupToolChunkListener } from "./tool-chunk-listener";
import { handleToolCallRequest } from "./tool-executor";

const ROOT = "/home/dev/site";
let harness: GatewayHarness;
let answer: () => Promise<ToolExecResult>;

const request = (overrides: Partial<ToolCallRequest> = {}): ToolCallRequest => ({
  type: "tool_call_request",
  tool: "update_file",
  args: { path: `${ROOT}/src/app.ts`, content: "new\n" },
  requestId: "r1",
  conversationId: "c-1",
  preApproved: false,
  ...overrides,
});
const cards = () =>
  useTimelineStore
    .getState()
    .timeline.filter((item): item is ToolApprovalItem => item.kind === "tool-approval");
/** Every status the card took, in order. */
function watchStatuses(): string[] {
  const seen: string[] = [];
  useTimelineStore.subscribe(({ timeline }) => {
    const card = timeline.find((item) => item.kind === "tool-approval");
    if (card !== undefined && seen.at(-1) !== card.status) seen.push(card.status);
  });
  return seen;
}
function decide(decision: "approved" | "rejected", conversationId = "c-1") {
  useApprovalStore.getState().upsertPending(singleApproval("r1", { conversationId }));
  useApprovalStore.setState({ resolved: [resolvedApproval("r1", decision, { conversationId })] });
}

beforeEach(() => {
  harness = startGatewayHarness();
  answer = () => Promise.resolve({ success: true, result: { path: "src/app.ts", size: 4 } });
  harness.native.handle("exec_tool", () => answer());
  harness.native.handle("workspace_read_file", (args) =>
    args.path === "src/app.ts" ? "old\n" : Promise.reject(new Error("File not found")),
  );
  useSessionStore.setState({
    workspace: { path: ROOT, name: "site" },
    conversationId: "c-1",
    permissionMode: "ask",
  });
  useTimelineStore.getState().reset();
  useApprovalStore.getState().reset();
});
afterEach(() => resetToolChunkListener());

describe("the tool-approval card of a call", () => {
  it("is added pending with its preview, then follows the approved run to its answer", async () => {
    const statuses = watchStatuses();
    const pending = handleToolCallRequest(request());
    expect(cards()).toMatchObject([
      { requestId: "r1", tool: "update_file", status: "pending", previewLoading: true },
    ]);
    decide("approved");
    await pending;
    expect(statuses).toEqual(["pending", "approved", "executing", "completed"]);
    expect(cards()).toMatchObject([
      {
        status: "completed",
        previewLoading: false,
        preview: { kind: "update", path: "src/app.ts", before: "old\n", after: "new\n" },
        result: { success: true, path: "src/app.ts", size: 4 },
      },
    ]);
  });

  it("is rejected with the refusal when the user says no, and nothing runs", async () => {
    const pending = handleToolCallRequest(request());
    decide("rejected");
    await pending;
    expect(cards()).toMatchObject([
      { status: "rejected", error: "user rejected the tool call on desktop" },
    ]);
    expect(harness.native.calls.some((call) => call.cmd === "exec_tool")).toBe(false);
  });

  it("fails with the run's error", async () => {
    answer = () => Promise.resolve({ success: false, error: "disk full" });
    const pending = handleToolCallRequest(request());
    decide("approved");
    await pending;
    expect(cards()).toMatchObject([{ status: "failed", error: "disk full" }]);
  });

  it("fails when the approval wait itself fails", async () => {
    await handleToolCallRequest(request(), {
      waitForApproval: () => Promise.reject(new Error("store went away")),
    });
    expect(cards()).toMatchObject([
      { status: "failed", error: "approval flow error: store went away" },
    ]);
  });

  it.each([
    ["a call that needs no approval", { permissionMode: "auto_run" as const }, request()],
    ["a call of another conversation", {}, request({ conversationId: "c-2" })],
    ["a pre-approved call", {}, request({ preApproved: true })],
  ])("is not added for %s", async (_case, session, call) => {
    useSessionStore.setState(session);
    const pending = handleToolCallRequest(call);
    decide("approved", call.conversationId);
    await pending;
    expect(cards()).toEqual([]);
  });

  it("is added once per request", async () => {
    const first = handleToolCallRequest(request());
    const second = handleToolCallRequest(request());
    decide("approved");
    await Promise.all([first, second]);
    expect(cards()).toHaveLength(1);
  });

  it("shows a command's live output while it runs", async () => {
    await setupToolChunkListener();
    let finish: (result: ToolExecResult) => void = () => undefined;
    answer = () => new Promise((resolve) => (finish = resolve));
    const pending = handleToolCallRequest(
      request({ tool: "run_command", args: { command: "npm test" } }),
    );
    decide("approved");
    await expect.poll(() => cards()[0]?.status).toBe("executing");
    harness.native.emitEvent("tool-chunk", { requestId: "r1", stream: "stdout", data: "ok 1\n" });
    harness.native.emitEvent("tool-chunk", { requestId: "r1", stream: "stderr", data: "warn" });
    harness.native.emitEvent("tool-chunk", { requestId: "r1", stream: "stdout", data: "ok 2\n" });
    harness.native.emitEvent("tool-chunk", { requestId: "r9", stream: "stdout", data: "other" });
    expect(cards()).toMatchObject([
      {
        status: "executing",
        preview: { kind: "command", command: "npm test" },
        liveStdout: "ok 1\nok 2\n",
        liveStderr: "warn",
      },
    ]);
    finish({ success: true, result: { exitCode: 0, stdout: "ok 1\nok 2\n" } });
    await pending;
    expect(cards()[0]?.status).toBe("completed");
  });
});
