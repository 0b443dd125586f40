import { describe, expect, it } from "vitest";
import {
  normalizeAgentStatus,
  normalizeProgress,
  readArtifacts,
  readExecutionMode,
  readLogs,
  readPendingApproval,
  readReviewBundle,
  readTimelineItems,
} from "./agent-records";

describe("agent record reading", () => {
  it.each([
    ["waiting_for_plan_approval", "approval_required"],
    ["awaiting_plan", "approval_required"],
    ["needs_approval", "approval_required"],
    ["provisioning", "spawned"],
    ["queued", "spawned"],
    ["planning", "spawned"],
    ["Running", "spawned"],
    ["running", "running"],
    ["ready_for_review", "ready_for_review"],
    ["needs_input", "needs_input"],
    ["cancelled", "cancelled"],
    ["toString", "spawned"],
    [undefined, "spawned"],
    [3, "spawned"],
  ])("status word %j -> %s", (word, status) => {
    expect(normalizeAgentStatus(word)).toBe(status);
  });

  it.each([
    [0.42, 0.42],
    [42, 0.42],
    [250, 1],
    [1, 1],
    [0, 0],
    [-5, 0],
    [Number.NaN, 0],
    ["50", 0],
    [undefined, 0],
  ])("progress %j -> %j", (value, fraction) => {
    expect(normalizeProgress(value)).toBeCloseTo(fraction);
  });

  it.each([
    [{ executionMode: "review_only" }, "background", "review_only"],
    [{ runtimeExecutionMode: "background-agent" }, "cloud", "local_runtime_controlled"],
    [{ execution_mode: "cloud" }, "background", "cloud_sandbox"],
    [{ executionMode: "", runtimeExecutionMode: "local" }, "cloud", "local_runtime_controlled"],
    [{ executionMode: "warp" }, "background", "local_runtime_controlled"],
    [{}, "background", "local_runtime_controlled"],
    [{}, "cloud", null],
  ] as const)("mode of %j for a %s agent -> %s", (record, source, mode) => {
    expect(readExecutionMode(record, source)).toBe(mode);
  });

  it("pending approval: approval id, else tool call id; summary, else tool name, else a default", () => {
    expect(readPendingApproval({ approvalId: "a1", toolCallId: "t1", summary: "Run it" })).toEqual({
      id: "a1",
      summary: "Run it",
    });
    expect(readPendingApproval({ toolCallId: "t1", toolName: "run_command" })).toEqual({
      id: "t1",
      summary: "run_command",
    });
    expect(readPendingApproval({ toolCallId: "t1" })).toEqual({
      id: "t1",
      summary: "Approval required",
    });
    expect(readPendingApproval({ summary: "no id" })).toBeUndefined();
  });

  it("logs, artifacts and timeline items keep what fits and drop the rest one by one", () => {
    expect(
      readLogs([
        "plain",
        { id: "l2", text: "from text", level: "warn", timestamp: "2026-01-02T00:00:00Z" },
        { content: "from content", timestamp: 5 },
        { level: "info" },
        7,
      ]),
    ).toEqual([
      { id: "log-0", message: "plain" },
      { id: "l2", message: "from text", level: "warn", timestamp: Date.UTC(2026, 0, 2) },
      { id: "log-2", message: "from content", timestamp: 5 },
      { id: "log-3", message: '{"level":"info"}', level: "info" },
    ]);
    expect(readLogs("not a list")).toBeUndefined();
    expect(
      readArtifacts([
        { artifactId: "a1", path: "out/diff.patch", url: "https://x.test/a1", size: 12 },
        { id: "a2", size: Number.POSITIVE_INFINITY },
        { name: "no id" },
      ]),
    ).toEqual([
      { id: "a1", name: "out/diff.patch", uri: "https://x.test/a1", size: 12 },
      { id: "a2", name: "a2" },
    ]);
    expect(
      readTimelineItems([
        { summary: "Only a summary", timestamp: "nonsense", toolName: "run_command" },
        { id: "t2", title: "Titled", type: "tool", status: "done" },
        { id: "t3", status: "no title or summary" },
      ]),
    ).toEqual([
      {
        id: "timeline-0",
        type: "work_unit.status",
        title: "Only a summary",
        summary: "Only a summary",
        toolName: "run_command",
      },
      { id: "t2", type: "tool", title: "Titled", status: "done" },
    ]);
  });

  it("a review bundle keeps text list members and complete risk flags", () => {
    expect(
      readReviewBundle({
        summary: "Two files",
        changedFiles: ["a.ts", "", 4, "b.ts"],
        prUrls: "not a list",
        riskFlags: [
          { id: "r1", label: "Touches auth", level: "high", source: "guardian" },
          { id: "r2", label: "Unknown level", level: "severe" },
          { id: "r3", level: "low" },
        ],
      }),
    ).toEqual({
      summary: "Two files",
      changedFiles: ["a.ts", "b.ts"],
      diffArtifactIds: [],
      testResultArtifactIds: [],
      logArtifactIds: [],
      screenshotArtifactIds: [],
      prUrls: [],
      riskFlags: [{ id: "r1", label: "Touches auth", level: "high", source: "guardian" }],
    });
    expect(readReviewBundle(["a list"])).toBeUndefined();
  });
});
