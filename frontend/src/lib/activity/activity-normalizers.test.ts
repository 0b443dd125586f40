import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  normalizeActivityUpdate,
  normalizeCascadeFlowCompleted,
  normalizeCascadeStepApprovalRequired,
  normalizeCascadeStepCompleted,
  normalizeCascadeStepFailed,
  normalizeCascadeStepStarted,
  normalizePlanComplete,
  normalizePlanError,
  normalizePlanGenerated,
  normalizePlanStepComplete,
  normalizePlanStepStart,
  normalizeToolComplete,
  normalizeToolStart,
} from "./activity-normalizers";

const NOW = 1_700_000_000_000;
const scope = { ts: NOW, conversationId: null, targetSession: null };

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

const cyclic: Record<string, unknown> = {};
cyclic.self = cyclic;

type Normalizer = (payload: unknown) => unknown;

const cases: [string, Normalizer, unknown, unknown][] = [
  // Plans.
  ["plan without plan.id", normalizePlanGenerated, { plan: { title: "T" } }, null],
  ["plan that is a list", normalizePlanGenerated, [{ plan: { id: "p" } }], null],
  [
    "plan with a bad step, a bad status and files",
    normalizePlanGenerated,
    {
      conversationId: "c1",
      targetSession: "s1",
      plan: {
        id: "p1",
        title: "",
        status: "shipping",
        steps: [
          { id: "s1", description: "  Read   the   file ", targetFiles: ["a.ts", 3, "b.ts"] },
          { description: "no id" },
          { id: "s2", status: "completed" },
          "text",
        ],
      },
    },
    {
      id: "plan:p1",
      kind: "plan",
      ts: NOW,
      conversationId: "c1",
      targetSession: "s1",
      plan: {
        id: "p1",
        status: "draft",
        steps: [
          {
            id: "s1",
            description: "Read the file",
            status: "pending",
            targetFiles: ["a.ts", "b.ts"],
          },
          { id: "s2", description: "", status: "completed" },
        ],
      },
    },
  ],
  [
    "plan whose step holds a tool call in markup",
    normalizePlanGenerated,
    {
      plan: {
        id: "p2",
        title: "Fix",
        status: "in_progress",
        steps: [
          {
            id: "s1",
            description:
              "<tool_call>read_file<arg_key>path</arg_key><arg_value>src/main.ts</arg_value></tool_call>",
          },
        ],
      },
    },
    {
      id: "plan:p2",
      kind: "plan",
      ...scope,
      plan: {
        id: "p2",
        title: "Fix",
        status: "in_progress",
        steps: [{ id: "s1", description: "Read main.ts", status: "pending" }],
      },
    },
  ],
  [
    "step start by step.id",
    normalizePlanStepStart,
    { planId: "p", step: { id: "s" } },
    { planId: "p", stepId: "s", status: "in_progress" },
  ],
  ["step start without a step", normalizePlanStepStart, { planId: "p" }, null],
  [
    "step complete",
    normalizePlanStepComplete,
    { planId: "p", stepId: "s" },
    { planId: "p", stepId: "s", status: "completed" },
  ],
  [
    "step complete has no step.id fallback",
    normalizePlanStepComplete,
    { planId: "p", step: { id: "s" } },
    null,
  ],
  [
    "plan complete without status",
    normalizePlanComplete,
    { planId: "p" },
    { planId: "p", status: "completed" },
  ],
  [
    "plan complete with an unknown status",
    normalizePlanComplete,
    { planId: "p", status: "done" },
    { planId: "p", status: "draft" },
  ],
  [
    "plan complete cancelled",
    normalizePlanComplete,
    { planId: "p", status: "cancelled" },
    { planId: "p", status: "cancelled" },
  ],
  ["plan complete without plan id", normalizePlanComplete, { status: "completed" }, null],
  [
    "plan error out of requests",
    normalizePlanError,
    { planId: "p", code: "QUOTA_EXHAUSTED", message: "m" },
    {
      planId: "p",
      status: "failed",
      errorMessage:
        "No Plan mode requests remaining. Upgrade your plan or purchase a request pack.",
    },
  ],
  [
    "plan error by error",
    normalizePlanError,
    { planId: "p", error: "broke" },
    { planId: "p", status: "failed", errorMessage: "broke" },
  ],
  [
    "plan error without text",
    normalizePlanError,
    { planId: "p" },
    { planId: "p", status: "failed" },
  ],
  // Cascades.
  [
    "cascade step waiting",
    normalizeCascadeStepApprovalRequired,
    { flowId: "f", stepId: "s", stepTitle: "Deploy", tool: "run_command" },
    {
      id: "cascade:f:s",
      kind: "cascade-step",
      ...scope,
      flowId: "f",
      stepId: "s",
      stepName: "Deploy",
      tool: "run_command",
      status: "waiting_approval",
    },
  ],
  [
    "cascade step started, named by its id",
    normalizeCascadeStepStarted,
    { flowId: "f", stepId: "s" },
    {
      id: "cascade:f:s",
      kind: "cascade-step",
      ...scope,
      flowId: "f",
      stepId: "s",
      stepName: "s",
      status: "running",
    },
  ],
  [
    "cascade step completed by step name",
    normalizeCascadeStepCompleted,
    { flowId: "f", stepId: "s", stepName: "Build", stepTitle: "x" },
    {
      id: "cascade:f:s",
      kind: "cascade-step",
      ...scope,
      flowId: "f",
      stepId: "s",
      stepName: "Build",
      status: "completed",
    },
  ],
  [
    "cascade step failed by error",
    normalizeCascadeStepFailed,
    { flowId: "f", stepId: "s", error: "exit 2" },
    {
      id: "cascade:f:s",
      kind: "cascade-step",
      ...scope,
      flowId: "f",
      stepId: "s",
      stepName: "s",
      status: "failed",
      errorMessage: "exit 2",
    },
  ],
  ["cascade step without flow", normalizeCascadeStepStarted, { stepId: "s" }, null],
  [
    "cascade flow completed",
    normalizeCascadeFlowCompleted,
    { flowId: "f", conversationId: "c" },
    {
      id: "cascade-flow:f",
      kind: "cascade-flow",
      ...scope,
      conversationId: "c",
      flowId: "f",
      status: "completed",
    },
  ],
  ["cascade flow without id", normalizeCascadeFlowCompleted, { flowId: "" }, null],
  // Tools.
  [
    "tool start with object args",
    normalizeToolStart,
    { toolId: "t", toolName: "read_file", args: { path: "a" } },
    {
      id: "tool:t",
      kind: "tool",
      ...scope,
      toolId: "t",
      name: "read_file",
      argsPreview: '{"path":"a"}',
      status: "running",
    },
  ],
  [
    "tool start with text args",
    normalizeToolStart,
    { toolId: "t", toolName: "x", args: "raw" },
    {
      id: "tool:t",
      kind: "tool",
      ...scope,
      toolId: "t",
      name: "x",
      argsPreview: "raw",
      status: "running",
    },
  ],
  [
    "tool start whose args cannot be written",
    normalizeToolStart,
    { toolId: "t", toolName: "x", args: cyclic },
    { id: "tool:t", kind: "tool", ...scope, toolId: "t", name: "x", status: "running" },
  ],
  ["tool start without name", normalizeToolStart, { toolId: "t" }, null],
  [
    "tool complete without success",
    normalizeToolComplete,
    { toolId: "t" },
    { toolId: "t", status: "completed" },
  ],
  [
    "tool complete failed without message",
    normalizeToolComplete,
    { toolId: "t", success: false },
    { toolId: "t", status: "failed" },
  ],
  [
    "tool complete failed, diff and executionTime",
    normalizeToolComplete,
    {
      toolId: "t",
      success: false,
      message: "no",
      diffData: { a: 1 },
      executionTime: 5,
      executionTimeMs: 9,
    },
    { toolId: "t", status: "failed", errorMessage: "no", diffData: { a: 1 }, executionTimeMs: 5 },
  ],
  [
    "tool complete: a success with a message keeps no error, NaN time is dropped",
    normalizeToolComplete,
    { toolId: "t", success: true, message: "ok", executionTime: Number.NaN, executionTimeMs: 4 },
    { toolId: "t", status: "completed", executionTimeMs: 4 },
  ],
  // Activity updates.
  [
    "activity update",
    normalizeActivityUpdate,
    {
      requestId: "r",
      title: "Checking",
      items: [
        { id: "1", label: "Read", description: "src", category: "gossip", source: "user" },
        {
          id: "2",
          label: "Test",
          detail: "vitest",
          evidence: "3 passed",
          category: "verification",
          source: "agent",
          status: "completed",
        },
        { id: "3" },
        { label: "no id" },
      ],
    },
    {
      id: "activity:r",
      kind: "activity-update",
      ...scope,
      requestId: "r",
      title: "Checking",
      items: [
        { id: "1", label: "Read", detail: "src", status: "pending" },
        {
          id: "2",
          label: "Test",
          detail: "vitest",
          evidence: "3 passed",
          category: "verification",
          source: "agent",
          status: "completed",
        },
      ],
    },
  ],
  [
    "activity update without items",
    normalizeActivityUpdate,
    { requestId: "r", items: "x" },
    { id: "activity:r", kind: "activity-update", ...scope, requestId: "r", items: [] },
  ],
  ["activity update without request id", normalizeActivityUpdate, { items: [] }, null],
  ["a text payload", normalizeActivityUpdate, "requestId", null],
];

describe("activity normalizers", () => {
  it.each(cases)("%s", (_name, normalize, payload, expected) => {
    expect(normalize(payload)).toEqual(expected);
  });
});
