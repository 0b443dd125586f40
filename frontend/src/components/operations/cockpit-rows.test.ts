import { describe, expect, it } from "vitest";
import type { ActivityEntity } from "../../lib/activity/activity-types";
import type { CommandRun } from "../../stores/command-store";
import type { FileEntry } from "../../lib/workspace-commands";
import { activityRow, recentActivity } from "./activity-rows";
import { commandStatusText, commandTone, commandWhere, outputTail } from "./command-rows";
import { fileFilterIndex, filterContextFiles } from "./context-files";
import { runtimePill, type RuntimeLink } from "./runtime-pill";

const GATEWAY = "https://api.gateway.example:8443/base";

describe("runtimePill", () => {
  const WAITING =
    "Waiting on gateway handshake or runtime session. Spawned tools will queue until ready.";
  it.each<[RuntimeLink, string, string, string]>([
    [
      { status: "connected", runtimeState: "ready", runtimeSessionId: "rs-1" },
      "Runtime ready",
      "ready",
      "Gateway connected, runtime negotiated, target session ready. Tools can be dispatched.",
    ],
    [
      { status: "connected", runtimeState: "ready", runtimeSessionId: null },
      "Runtime pending",
      "wait",
      WAITING,
    ],
    [
      { status: "connected", runtimeState: "ready", runtimeSessionId: "" },
      "Runtime pending",
      "wait",
      WAITING,
    ],
    [
      { status: "connected", runtimeState: "awaiting_handshake", runtimeSessionId: "rs-1" },
      "Runtime pending",
      "wait",
      WAITING,
    ],
    [
      { status: "reconnecting", runtimeState: "ready", runtimeSessionId: "rs-1" },
      "Runtime pending",
      "wait",
      WAITING,
    ],
    [
      { status: "disconnected", runtimeState: "idle", runtimeSessionId: null },
      "Runtime pending",
      "idle",
      "Gateway is offline — Desktop runner cannot reach api.gateway.example.",
    ],
  ])("%o reads %s (%s)", (link, text, tone, tooltip) => {
    expect(runtimePill(link, GATEWAY)).toEqual({ text, tone, tooltip });
  });

  it("names an address it cannot parse as it is", () => {
    const offline = {
      status: "disconnected",
      runtimeState: "idle",
      runtimeSessionId: null,
    } as const;
    expect(runtimePill(offline, "not a url").tooltip).toBe(
      "Gateway is offline — Desktop runner cannot reach not a url.",
    );
  });
});

const base = { ts: 0, conversationId: "c1", targetSession: null };

describe("activity rows", () => {
  it.each<[string, ActivityEntity, { label: string; detail?: string; tone: string }]>([
    [
      "a titled plan in progress",
      {
        ...base,
        id: "plan:p1",
        kind: "plan",
        plan: {
          id: "p1",
          title: "Fix login",
          status: "in_progress",
          steps: [
            { id: "s1", description: "a", status: "completed" },
            { id: "s2", description: "b", status: "pending" },
          ],
        },
      },
      { label: "Plan · Fix login", detail: "2 steps · in_progress", tone: "wait" },
    ],
    [
      "an untitled failed plan",
      { ...base, id: "plan:p2", kind: "plan", plan: { id: "p2", status: "failed", steps: [] } },
      { label: "Plan p2", detail: "0 steps · failed", tone: "error" },
    ],
    [
      "a draft plan",
      { ...base, id: "plan:p3", kind: "plan", plan: { id: "p3", status: "draft", steps: [] } },
      { label: "Plan p3", detail: "0 steps · draft", tone: "idle" },
    ],
    [
      "a completed plan",
      { ...base, id: "plan:p4", kind: "plan", plan: { id: "p4", status: "completed", steps: [] } },
      { label: "Plan p4", detail: "0 steps · completed", tone: "ready" },
    ],
    [
      "a cascade step waiting for approval",
      {
        ...base,
        id: "cascade:f:s",
        kind: "cascade-step",
        flowId: "f",
        stepId: "s",
        stepName: "Run tests",
        tool: "run_command",
        status: "waiting_approval",
      },
      { label: "Cascade step · Run tests", detail: "run_command", tone: "wait" },
    ],
    [
      "a rejected cascade step with an error",
      {
        ...base,
        id: "cascade:f:t",
        kind: "cascade-step",
        flowId: "f",
        stepId: "t",
        stepName: "Deploy",
        tool: "run_command",
        status: "rejected",
        errorMessage: "denied",
      },
      { label: "Cascade step · Deploy", detail: "denied", tone: "error" },
    ],
    [
      "a completed cascade step without tool",
      {
        ...base,
        id: "cascade:f:u",
        kind: "cascade-step",
        flowId: "f",
        stepId: "u",
        stepName: "Plan",
        status: "completed",
      },
      { label: "Cascade step · Plan", detail: "completed", tone: "ready" },
    ],
    [
      "a cancelled cascade flow",
      { ...base, id: "cascade-flow:f", kind: "cascade-flow", flowId: "f", status: "cancelled" },
      { label: "Cascade flow · f", detail: "cancelled", tone: "error" },
    ],
    [
      "a completed cascade flow",
      { ...base, id: "cascade-flow:g", kind: "cascade-flow", flowId: "g", status: "completed" },
      { label: "Cascade flow · g", detail: "completed", tone: "ready" },
    ],
    [
      "a failed tool call",
      {
        ...base,
        id: "tool:t1",
        kind: "tool",
        toolId: "t1",
        name: "run_command",
        argsPreview: '{"command":"npm test"}',
        status: "failed",
        errorMessage: "exit 1",
      },
      { label: "Tool failed: run_command", detail: "exit 1", tone: "error" },
    ],
    [
      "a running tool call with unreadable arguments",
      {
        ...base,
        id: "tool:t2",
        kind: "tool",
        toolId: "t2",
        name: "custom_tool",
        argsPreview: "{not json",
        status: "running",
      },
      { label: "custom tool", detail: "running", tone: "wait" },
    ],
    [
      "an activity list of one item",
      {
        ...base,
        id: "activity:r1",
        kind: "activity-update",
        requestId: "r1",
        items: [{ id: "i", label: "x", status: "pending" }],
      },
      { label: "Activity · r1", detail: "1 item", tone: "idle" },
    ],
    [
      "a titled activity list",
      {
        ...base,
        id: "activity:r2",
        kind: "activity-update",
        requestId: "r2",
        title: "Checks",
        items: [],
      },
      { label: "Activity · Checks", detail: "0 items", tone: "idle" },
    ],
  ])("%s", (_name, entity, expected) => {
    expect(activityRow(entity)).toMatchObject(expected);
  });

  it("reads a running file read through the tool display", () => {
    const row = activityRow({
      ...base,
      id: "tool:t3",
      kind: "tool",
      toolId: "t3",
      name: "read_file",
      argsPreview: '{"path":"src/main.ts"}',
      status: "running",
    });
    expect(row.label).toContain("main.ts");
    expect(row.tone).toBe("wait");
  });

  it("keeps the conversation's eight newest, newest first", () => {
    const items: ActivityEntity[] = Array.from({ length: 10 }, (_, at) => ({
      ...base,
      ts: (at * 7) % 10,
      conversationId: at === 3 ? "other" : "c1",
      id: `cascade-flow:${at}`,
      kind: "cascade-flow",
      flowId: String(at),
      status: "completed",
    }));
    const shown = recentActivity(items, "c1").map((item) => item.ts);
    expect(shown).toEqual([9, 8, 7, 6, 5, 4, 3, 2]);
    expect(recentActivity(items, null)).toEqual([]);
  });

  it("leaves the time empty for a time stamp that cannot be formatted", () => {
    const row = activityRow({
      ...base,
      ts: Number.NaN,
      id: "cascade-flow:x",
      kind: "cascade-flow",
      flowId: "x",
      status: "failed",
    });
    expect(row.time).toBe("");
  });
});

describe("command rows", () => {
  it.each([
    ["running", "wait", "running"],
    ["completed", "ready", "completed"],
    ["failed", "error", "failed"],
    ["cancelled", "error", "cancelled"],
    ["timed_out", "error", "timed out"],
  ] as const)("%s has tone %s and reads %s", (status, tone, text) => {
    expect(commandTone(status)).toBe(tone);
    expect(commandStatusText(status)).toBe(text);
  });

  it.each<[Partial<CommandRun>, string]>([
    [{}, "workspace root"],
    [{ cwd: "" }, "workspace root"],
    [{ cwd: "packages/app" }, "cwd: packages/app"],
    [{ cwd: "packages/app", timeoutMs: 30000 }, "cwd: packages/app · timeout 30000ms"],
    [{ timeoutMs: 500 }, "workspace root · timeout 500ms"],
  ])("%o ran in %s", (run, where) => {
    expect(commandWhere(run)).toBe(where);
  });

  it.each<[string, Partial<CommandRun>, string]>([
    ["standard error first", { stderr: "err", stdout: "out", error: "e" }, "err"],
    ["then standard output", { stderr: "", stdout: "out", error: "e" }, "out"],
    ["then the error text", { error: "spawn failed" }, "spawn failed"],
    ["nothing", {}, ""],
    ["2,000 characters whole", { stdout: "x".repeat(2000) }, "x".repeat(2000)],
    [
      "2,001 characters as the last 2,000",
      { stdout: `A${"y".repeat(1999)}Z` },
      `... ${"y".repeat(1999)}Z`,
    ],
  ])("the output tail shows %s", (_name, run, tail) => {
    expect(outputTail(run)).toBe(tail);
  });
});

describe("context file filter", () => {
  const entry = (relPath: string, kind: FileEntry["kind"] = "file"): FileEntry => ({
    kind,
    size: kind === "file" ? 1 : null,
    path: `/w/${relPath}`,
    relPath,
    name: relPath.split("/").pop() ?? relPath,
    mtime: 0,
  });
  const many = Array.from({ length: 100 }, (_, at) => entry(`src/file-${at}.ts`));
  const index = fileFilterIndex([entry("src", "directory"), entry("README.md"), ...many]);

  it.each([
    ["empty", "", 80, "README.md"],
    ["blanks", "   ", 80, "README.md"],
    ["a case-blind part of the path", "  readme ", 1, "README.md"],
    ["a part many paths hold", "FILE-", 80, "src/file-0.ts"],
    ["a folder's name", "src", 80, "src/file-0.ts"],
    ["nothing held", "zzz", 0, undefined],
  ])("a filter of %s shows the first matching files in order", (_name, filter, count, first) => {
    const shown = filterContextFiles(index, filter);
    expect(shown).toHaveLength(count);
    expect(shown[0]?.relPath).toBe(first);
    expect(shown.every((file) => file.kind === "file")).toBe(true);
  });
});
