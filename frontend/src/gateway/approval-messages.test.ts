import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useApprovalStore } from "../stores/approval-store";
import { useConductorStore } from "../stores/conductor-store";
import { useSessionStore } from "../stores/session-store";
import { deliver, startGatewayHarness } from "./test-support";

type Frame = [type: string, data: Record<string, unknown>];

function play(frames: readonly Frame[]): void {
  for (const [type, data] of frames) deliver({ type, data });
}

/** The store in short: pending as "id:state", resolved as "id:decision". */
function summary() {
  const { pending, resolved } = useApprovalStore.getState();
  return {
    pending: pending.map((record) => `${record.id}:${record.state ?? "-"}`),
    resolved: resolved.map((record) => `${record.id}:${record.decision}`),
  };
}

const required = (more: Record<string, unknown> = {}): Frame => [
  "tool_approval_required",
  { toolRunId: "run-1", toolName: "run_command", conversationId: "c1", ...more },
];

beforeEach(() => {
  startGatewayHarness();
  useSessionStore.setState({ runtimeSessionId: "rs-1" });
  useApprovalStore.getState().reset();
  useConductorStore.getState().reset();
});
afterEach(() => useApprovalStore.getState().reset());

describe("approval messages move the store", () => {
  it.each<[string, Frame[], { pending: string[]; resolved: string[] }]>([
    ["required opens one record", [required()], { pending: ["run-1:pending"], resolved: [] }],
    [
      "required twice keeps one record",
      [required(), required({ summary: "second" })],
      { pending: ["run-1:pending"], resolved: [] },
    ],
    [
      "the same run in two conversations is two records",
      [required(), required({ conversationId: "c2" })],
      { pending: ["run-1:pending", "run-1:pending"], resolved: [] },
    ],
    [
      "without a tool name or any id nothing opens",
      [
        required({ toolName: "" }),
        ["tool_approval_required", { toolName: "x", conversationId: "c1" }],
      ],
      { pending: [], resolved: [] },
    ],
    [
      "the approval session id stands in for a missing run id",
      [["tool_approval_required", { sessionId: "s-1", toolName: "x", conversationId: "c1" }]],
      { pending: ["s-1:pending"], resolved: [] },
    ],
    [
      "resolved by its approval session id keeps the run id",
      [
        required({ approvalSessionId: "s-1" }),
        [
          "tool_approval_resolved",
          { approvalId: "s-1", decision: "approved", conversationId: "c1" },
        ],
      ],
      { pending: [], resolved: ["run-1:approved"] },
    ],
    [
      "the first decision stands",
      [
        required(),
        [
          "tool_approval_resolved",
          { toolRunId: "run-1", decision: "approved", conversationId: "c1" },
        ],
        [
          "tool_approval_resolved",
          { toolRunId: "run-1", decision: "rejected", conversationId: "c1" },
        ],
      ],
      { pending: [], resolved: ["run-1:approved"] },
    ],
    [
      "a state word outside approved/rejected/timeout changes nothing",
      [
        required(),
        ["tool_approval_updated", { toolRunId: "run-1", state: "claimed", conversationId: "c1" }],
      ],
      { pending: ["run-1:pending"], resolved: [] },
    ],
    [
      "updated with a decision resolves",
      [
        required(),
        ["tool_approval_updated", { id: "run-1", state: "timeout", conversationId: "c1" }],
      ],
      { pending: [], resolved: ["run-1:timeout"] },
    ],
    [
      "a resolution without a conversation only reaches records without one",
      [required(), ["tool_approval_resolved", { toolRunId: "run-1", decision: "approved" }]],
      { pending: ["run-1:pending"], resolved: ["run-1:approved"] },
    ],
    [
      "a resolution for an unknown id is still recorded",
      [["tool_approval_resolved", { toolRunId: "x", decision: "rejected", conversationId: "c1" }]],
      { pending: [], resolved: ["x:rejected"] },
    ],
    [
      "session updated approved stays open as approved",
      [
        [
          "approval.session.created",
          { approvalSessionId: "s-1", toolName: "x", conversationId: "c1" },
        ],
        [
          "approval.session.updated",
          { approvalSessionId: "s-1", state: "approved", approvedFromDevice: "phone" },
        ],
      ],
      { pending: ["s-1:approved"], resolved: [] },
    ],
    [
      "session updated completed resolves as executed",
      [
        [
          "approval.session.created",
          { toolRunId: "run-2", toolName: "x", state: "CLAIMED", conversationId: "c1" },
        ],
        [
          "approval.session.updated",
          { toolRunId: "run-2", state: "completed", conversationId: "c1" },
        ],
      ],
      { pending: [], resolved: ["run-2:executed"] },
    ],
    [
      "session updated with an unknown state clears the state",
      [
        [
          "approval.session.created",
          { toolRunId: "run-2", toolName: "x", state: "claimed", conversationId: "c1" },
        ],
        ["approval.session.updated", { toolRunId: "run-2", state: "mystery" }],
      ],
      { pending: ["run-2:-"], resolved: [] },
    ],
    [
      "session resolved with a state that is no decision fails",
      [
        ["approval.session.created", { toolRunId: "run-2", toolName: "x", conversationId: "c1" }],
        ["approval.session.resolved", { toolRunId: "run-2", state: "claimed" }],
      ],
      { pending: [], resolved: ["run-2:failed"] },
    ],
    [
      "session expired times out whatever its state",
      [
        ["approval.session.created", { toolRunId: "run-2", toolName: "x", conversationId: "c1" }],
        ["approval.session.expired", { toolRunId: "run-2", state: "approved" }],
      ],
      { pending: [], resolved: ["run-2:timeout"] },
    ],
    [
      "a batch opens with its valid items and resolves",
      [
        [
          "tool.batch.approval.required",
          {
            batchId: "b-1",
            items: [{ id: "a", toolName: "x" }, { id: "b" }],
            conversationId: "c1",
          },
        ],
        [
          "tool.batch.approval.resolved",
          { batchId: "b-1", decision: "rejected", conversationId: "c1" },
        ],
      ],
      { pending: [], resolved: ["b-1:rejected"] },
    ],
    [
      "another runtime session's approval is dropped before the store",
      [required({ targetSession: "rs-2" })],
      { pending: [], resolved: [] },
    ],
  ])("%s", (_case, frames, expected) => {
    play(frames);
    expect(summary()).toEqual(expected);
  });

  it("keeps the second message's fields and the first one's state", () => {
    play([
      [
        "approval.session.created",
        { toolRunId: "run-1", toolName: "x", state: "claimed", conversationId: "c1" },
      ],
      required({ summary: "second", toolArgs: { command: "npm test" } }),
    ]);
    expect(useApprovalStore.getState().pending).toMatchObject([
      { id: "run-1", state: "claimed", summary: "second", toolArgs: { command: "npm test" } },
    ]);
  });

  it("takes the batch's items and summaries, and its tools list when items are absent", () => {
    play([
      [
        "tool.batch.approval.required",
        {
          id: "b-1",
          tools: [
            { id: "a", toolName: "x", summary: "Do x" },
            { id: "b", toolName: "y" },
          ],
        },
      ],
    ]);
    expect(useApprovalStore.getState().pending).toMatchObject([
      {
        id: "b-1",
        kind: "batch",
        batch: [
          { id: "a", summary: "Do x" },
          { id: "b", summary: "y" },
        ],
      },
    ]);
  });

  it("records who approved and who runs it when the session resolves", () => {
    play([
      ["approval.session.created", { toolRunId: "run-1", toolName: "x", conversationId: "c1" }],
      [
        "approval.session.updated",
        {
          toolRunId: "run-1",
          state: "approved",
          approvedFromDevice: "phone",
          executorDeviceId: "laptop",
          approvedExpiresAt: "2026-12-17T12:00:00Z",
        },
      ],
    ]);
    expect(useApprovalStore.getState().pending[0]).toMatchObject({
      approvedFromDevice: "phone",
      executorDeviceId: "laptop",
      expiresAt: "2026-12-17T12:00:00Z",
    });
    play([
      ["approval.session.resolved", { toolRunId: "run-1", state: "executed", reason: "done" }],
    ]);
    expect(useApprovalStore.getState().resolved).toMatchObject([
      {
        id: "run-1",
        decision: "executed",
        resolvedByDevice: "phone",
        executorDeviceId: "laptop",
        reason: "done",
      },
    ]);
  });

  it("keeps a guardian hint read defensively", () => {
    play([
      required({
        guardian: {
          riskLevel: "high",
          riskReasons: [{ code: "NET", message: "Downloads code", evidence: "curl" }, { code: 5 }],
          source: "ai",
          confidence: 3,
        },
      }),
      required({ toolRunId: "run-2", guardian: { riskLevel: "critical" } }),
    ]);
    const [first, second] = useApprovalStore.getState().pending;
    expect(first).toMatchObject({
      guardian: {
        riskLevel: "high",
        riskReasons: [{ code: "NET", message: "Downloads code", evidence: "curl" }],
        source: "ai",
        confidence: 1,
      },
    });
    expect(second).not.toHaveProperty("guardian");
  });
});

describe("guardian classifications", () => {
  const classified = (more: Record<string, unknown>) =>
    play([
      [
        "guardian.tool.classified",
        { toolName: "run_command", riskLevel: "medium", source: "rules", ...more },
      ],
    ]);

  it.each([
    ["a critical level", { riskLevel: "critical" }],
    ["an unknown source", { source: "human" }],
    ["no tool name", { toolName: "" }],
  ])("drops a verdict with %s", (_case, more) => {
    classified(more);
    expect(useConductorStore.getState().guardianLastVerdict).toBeNull();
  });

  it.each([
    [{ confidence: 1.7 }, { confidence: 1 }],
    [{ confidence: "high" }, { confidence: 0 }],
    [
      { confidence: -2, generatedAtMs: 42 },
      { confidence: 0, generatedAtMs: 42 },
    ],
    [
      { reasonCodes: ["a", 1, "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"] },
      { reasonCodes: ["a", "b", "c", "d", "e", "f", "g", "h"] },
    ],
  ])("stores %j as %j", (more, expected) => {
    classified({ targetSession: "another-runtime", ...more });
    expect(useConductorStore.getState().guardianLastVerdict).toMatchObject({
      toolName: "run_command",
      riskLevel: "medium",
      source: "rules",
      ...expected,
    });
    expect(useApprovalStore.getState().pending).toEqual([]);
  });

  it("dates a verdict without a time now, and the latest replaces the earlier", () => {
    classified({ generatedAtMs: 5 });
    const before = Date.now();
    classified({ toolName: "read_file", riskLevel: "low" });
    const verdict = useConductorStore.getState().guardianLastVerdict;
    expect(verdict?.toolName).toBe("read_file");
    expect(verdict?.generatedAtMs).toBeGreaterThanOrEqual(before);
  });
});
