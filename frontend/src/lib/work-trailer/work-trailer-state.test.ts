import { describe, expect, it } from "vitest";
import type {
  ActivityEntity,
  NormalizedActivityItem,
  ToolActivity,
} from "../activity/activity-types";
import { deriveWorkTrailerState } from "./work-trailer-state";
import { formatDuration, formatElapsed } from "./work-time";

let clock = 0;
const scope = { conversationId: "c", runtimeSessionId: "s1" };

function tool(
  name: string,
  args: Record<string, unknown> | string | undefined,
  extra: Partial<ToolActivity> = {},
): ToolActivity {
  clock += 1;
  return {
    id: `tool:${clock}`,
    kind: "tool",
    ts: clock,
    conversationId: "c",
    targetSession: null,
    toolId: String(clock),
    name,
    status: "completed",
    ...(args === undefined
      ? {}
      : { argsPreview: typeof args === "string" ? args : JSON.stringify(args) }),
    ...extra,
  };
}
const edit = (path: string, extra: Partial<ToolActivity> = {}) =>
  tool("update_file", { path }, extra);
const update = (items: NormalizedActivityItem[], title?: string): ActivityEntity => {
  clock += 1;
  return {
    id: `activity:${clock}`,
    kind: "activity-update",
    ts: clock,
    conversationId: "c",
    targetSession: null,
    requestId: String(clock),
    items,
    ...(title === undefined ? {} : { title }),
  };
};
const derive = (items: ActivityEntity[], locale?: string) =>
  deriveWorkTrailerState(items, { ...scope, ...(locale === undefined ? {} : { locale }) });

describe("trailer status line", () => {
  it.each<[string, () => ActivityEntity[], string, string | undefined]>([
    ["nothing yet", () => [], "Preparing response", undefined],
    [
      "a running read",
      () => [tool("read_file", { path: "src/a.ts" }, { status: "running" })],
      "Reading a.ts",
      "File: src/a.ts",
    ],
    [
      "the last record in progress, not the last record",
      () => [
        tool("run_command", { command: "npm test" }, { status: "running" }),
        tool("read_file", { path: "b.ts" }),
      ],
      "Running tests",
      "Command: npm test",
    ],
    [
      "an activity update: its item in progress",
      () => [
        update([
          { id: "1", label: "Reading", status: "pending" },
          { id: "2", label: "Linting", status: "in_progress" },
        ]),
      ],
      "Linting",
      undefined,
    ],
    ["an update without items: its title", () => [update([], "Checking")], "Checking", undefined],
    ["an update without items or title", () => [update([])], "Working", undefined],
    [
      "another conversation's records are not seen",
      () => [{ ...tool("read_file", { path: "x" }), conversationId: "d" }],
      "Preparing response",
      undefined,
    ],
    [
      "another session's records are not seen",
      () => [{ ...tool("read_file", { path: "x" }), targetSession: "s2" }],
      "Preparing response",
      undefined,
    ],
  ])("%s", (_name, items, status, detail) => {
    const state = derive(items());
    expect(state.status).toBe(status);
    expect(state.detail).toBe(detail);
  });

  it("reads the Turkish headline in a Turkish conversation", () => {
    expect(derive([], "tr").status).toBe("Yanıt hazırlanıyor");
  });

  it("reads a waiting cascade step and a plan's step", () => {
    const step: ActivityEntity = {
      id: "cascade:f:s",
      kind: "cascade-step",
      ts: 1,
      conversationId: "c",
      targetSession: null,
      flowId: "f",
      stepId: "s",
      stepName: "Deploy",
      status: "waiting_approval",
    };
    expect(derive([step]).status).toBe("Waiting for approval: Deploy");
    const plan: ActivityEntity = {
      id: "plan:p",
      kind: "plan",
      ts: 2,
      conversationId: "c",
      targetSession: null,
      plan: {
        id: "p",
        title: "Fix",
        status: "in_progress",
        steps: [
          { id: "1", description: "Read", status: "completed" },
          { id: "2", description: "Edit", status: "pending", targetFiles: ["a.ts", "b.ts"] },
        ],
      },
    };
    const state = derive([plan]);
    expect(state.status).toBe("Edit");
    expect(state.insights[0]).toMatchObject({
      label: "Current step",
      detail: "Edit",
      evidence: "a.ts, b.ts",
    });
  });
});

describe("trailer counters, summary and edits", () => {
  it("counts by kind and status, in order, singular for one", () => {
    const state = derive([
      tool("read_file", { path: "a" }),
      tool("read_file", { path: "b" }, { status: "running" }),
      tool("list_files", { path: "." }),
      tool("run_command", { command: "ls" }, { status: "failed", errorMessage: "exit 2" }),
      tool("delete_file", { path: "old.ts" }),
      tool("create_file", { path: "new.ts" }),
    ]);
    expect(state.counters).toEqual([
      { tone: "read", count: 2, label: "files read" },
      { tone: "scan", count: 1, label: "folder scan" },
      { tone: "command", count: 1, label: "command" },
      { tone: "edit", count: 2, label: "edits" },
    ]);
    expect(state.summary).toEqual({
      totalTools: 6,
      activeTools: 1,
      completedTools: 4,
      failedTools: 1,
      filesTouched: 1,
    });
  });

  it("keeps the last three files by path: a, b, c, d, a gives b, c, d", () => {
    const state = derive(["a.ts", "b.ts", "c.ts", "d.ts", "a.ts"].map((path) => edit(path)));
    expect(state.fileEdits.map((file) => file.path)).toEqual(["b.ts", "c.ts", "d.ts"]);
    expect(state.summary.filesTouched).toBe(4);
    expect(state.insights.find((note) => note.label === "Change detected")?.detail).toBe(
      "d.ts · updated",
    );
  });

  it.each<[string, ToolActivity, object | null]>([
    ["a running edit", edit("a.ts", { status: "running" }), { status: "editing", verified: false }],
    [
      "a created file",
      tool("create_file", { file_path: "n.ts" }),
      { path: "n.ts", status: "created" },
    ],
    [
      "a diff that deletes",
      edit("a.ts", { diffData: { filePath: "src/a.ts", operation: "delete", truncated: true } }),
      { path: "src/a.ts", status: "deleted", verified: true, truncated: true },
    ],
    [
      "a diff with no line changes",
      edit("a.ts", { diffData: { path: "a.ts", addedLines: 0, removedLines: 0 } }),
      { status: "updated", additions: 0, deletions: 0, verified: true },
    ],
    [
      "counts from the arguments",
      tool("search_replace", { path: "a.ts", linesAdded: 3, deletions: 1 }),
      { additions: 3, deletions: 1, verified: true },
    ],
    [
      "a diff without a path gives no edit",
      edit("a.ts", { diffData: { operation: "update" } }),
      null,
    ],
    ["not an edit tool", tool("read_file", { path: "a.ts" }), null],
  ])("%s", (_name, entity, expected) => {
    const edits = derive([entity]).fileEdits;
    if (expected === null) expect(edits).toEqual([]);
    else expect(edits[0]).toMatchObject(expected);
  });

  it("lists the last four tool calls, newest first", () => {
    const state = derive(
      ["a", "b", "c", "d", "e"].map((path) => tool("read_file", { path }, { executionTimeMs: 5 })),
    );
    expect(state.recentActions.map((action) => action.title)).toEqual([
      "Read e",
      "Read d",
      "Read c",
      "Read b",
    ]);
    expect(state.recentActions[0]).toMatchObject({ status: "completed", executionTimeMs: 5 });
  });
});

describe("trailer notes", () => {
  const labels = (items: ActivityEntity[]) => derive(items).insights.map((note) => note.label);

  it("notes a failure, a danger, a verification, a change and the context, six at most", () => {
    const state = derive([
      tool("read_file", { path: "a.ts" }),
      tool("search_in_files", { query: "x" }),
      tool("search_in_files", { query: "y" }),
      edit("src/a.ts", { diffData: { path: "src/a.ts", addedLines: 3, removedLines: 1 } }),
      tool("run_command", { command: "rm -rf build" }),
      tool(
        "run_command",
        { command: "npm run typecheck" },
        { status: "failed", errorMessage: "2 errors" },
      ),
    ]);
    expect(state.insights).toEqual([
      expect.objectContaining({ label: "Latest action", tone: "blocked" }),
      expect.objectContaining({ label: "Blocked", detail: "2 errors" }),
      expect.objectContaining({ label: "Risk guardrail", detail: "Runs rm -rf: rm -rf build" }),
      expect.objectContaining({
        label: "Verification signal",
        evidence: "2 errors",
        tone: "blocked",
      }),
      expect.objectContaining({
        label: "Change detected",
        detail: "a.ts · updated, +3 lines, -1 line",
      }),
      expect.objectContaining({ label: "Context gathered", detail: "1 file read, 2 searches" }),
    ]);
  });

  it.each([
    ["npm run typecheck", true],
    ["npx vitest run", true],
    ["npm run build", false],
    ["cat latest.txt", false],
  ])("sees %s as verification: %s", (command, seen) => {
    expect(labels([tool("run_command", { command })]).includes("Verification signal")).toBe(seen);
  });

  it("notes a moderate risk by the tool's kind when nothing is dangerous", () => {
    const state = derive([edit("src/a.ts", { status: "running" })]);
    expect(state.insights).toContainEqual(
      expect.objectContaining({
        label: "Risk guardrail",
        detail: "Workspace file change is in progress: src/a.ts",
        evidence: "update_file: src/a.ts",
      }),
    );
  });

  it("takes the agent's own notes, the last three newest first, and merges repeats", () => {
    const items: NormalizedActivityItem[] = [
      { id: "1", label: "One", detail: "d1", category: "risk", status: "completed" },
      { id: "2", label: "Two", evidence: "e2", source: "agent", status: "completed" },
      { id: "3", label: "Three", category: "blocked", status: "completed" },
      { id: "4", label: "Plain", status: "completed" },
      { id: "5", label: "Five", detail: "d5", category: "verification", status: "failed" },
    ];
    const state = derive([update(items)]);
    expect(state.insights).toEqual([
      {
        label: "Verification note",
        detail: "d5",
        rationale: "Five",
        source: "observed",
        tone: "blocked",
      },
      { label: "Blocked", detail: "Three", source: "observed", tone: "blocked" },
      { label: "Agent note", detail: "Two", evidence: "e2", source: "agent", tone: "default" },
    ]);
    // The same item noted as the current one and as an agent note is one note.
    const current = derive([
      update(
        [{ id: "1", label: "Check", detail: "d", source: "agent", status: "in_progress" }],
        "Review",
      ),
    ]);
    expect(current.insights).toEqual([
      { label: "Review", detail: "d", rationale: "Check", source: "agent", tone: "default" },
    ]);
  });
});

describe("trailer times", () => {
  it.each<[number | undefined, string | null]>([
    [2500, "2.5s"],
    [12_400, "12s"],
    [999.6, "1000ms"],
    [0, "0ms"],
    [-1, null],
    [Number.NaN, null],
    [undefined, null],
  ])("duration %s reads %s", (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });

  it.each([
    [0, "0s"],
    [59_999, "59s"],
    [75_000, "1m 15s"],
    [-5000, "0s"],
  ])("%i ms elapsed reads %s", (elapsed, text) => {
    expect(formatElapsed(1000, 1000 + elapsed)).toBe(text);
  });
});
