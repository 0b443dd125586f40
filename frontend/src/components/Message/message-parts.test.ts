import { describe, expect, it } from "vitest";
import type { AgentWorklogFields } from "../../lib/timeline-types";
import { attachmentExtension } from "./AttachmentTray";
import { routeBadgeParts } from "./RouteBadge";
import { originLine } from "./UserMessage";
import { worklogChips, worklogDuration, worklogTone } from "./worklog-format";

describe("work-log entry", () => {
  it.each([
    [0.2, "1ms"],
    [0, "1ms"],
    [1.5, "2ms"],
    [1234.4, "1234ms"],
  ])("duration %o -> %o", (ms, expected) => {
    expect(worklogDuration(ms)).toBe(expected);
  });

  it("chips: side effect, approval with its first underscore as a space, duration, 3 files, 2 evidence", () => {
    const entry: AgentWorklogFields = {
      stage: "action",
      status: "completed",
      title: "Edit",
      sideEffect: "write",
      approvalState: "not_required",
      durationMs: 0.2,
      files: ["a", "b", "c", "d"],
      evidence: ["e1", "e2", "e3"],
    };
    expect(worklogChips(entry)).toEqual([
      "write",
      "approval: not required",
      "1ms",
      "a",
      "b",
      "c",
      "e1",
      "e2",
    ]);
    expect(worklogChips({ stage: "intent", status: "running", title: "t" })).toEqual([]);
  });

  it.each([
    ["failed", "failed"],
    ["running", "active"],
    ["queued", "active"],
    ["completed", "plain"],
    ["skipped", "plain"],
  ] as const)("status %o -> tone %o", (status, tone) => {
    expect(worklogTone(status)).toBe(tone);
  });
});

describe("route badge", () => {
  it.each([
    [undefined, null],
    [{}, null],
    [
      {
        surfaceMode: "chat",
        executionRoute: "FAST",
        workflowPhase: "analyze",
        modelTier: "simple",
      },
      { route: "Chat · Fast · analyze", tier: "simple tier", reason: null },
    ],
    [{ routingReason: "short question" }, { route: "", tier: null, reason: "short question" }],
    [{ executionRoute: "BUILD" }, { route: "Build", tier: null, reason: null }],
  ] as const)("%o -> %o", (routing, expected) => {
    expect(routeBadgeParts(routing)).toEqual(expected);
  });
});

describe("small texts", () => {
  it.each([
    [undefined, null],
    ["desktop", null],
    ["codex", "from Codex"],
    ["mobile", "from mobile"],
  ])("origin %o -> %o", (origin, expected) => {
    expect(originLine(origin)).toBe(expected);
  });

  it.each([
    ["report.pdf", "pdf"],
    ["archive.tar.gz", "gz"],
    ["Makefile", "Makefile"],
  ])("extension of %o -> %o", (name, expected) => {
    expect(attachmentExtension(name)).toBe(expected);
  });
});
