import { createStore } from "jotai";
import { beforeEach, describe, expect, it } from "vitest";
import {
  appendChunkAtom,
  endStreamAtom,
  setStreamTextAtom,
  startStreamAtom,
  streamingMessageAtom,
} from "../atoms/streaming-atoms";
import { hydrateTimelineFromMessages } from "./hydrate-timeline";
import type { AssistantTextItem, TimelineItem } from "../lib/timeline-types";
import { resetWorkspaceScopedDesktopState } from "./runtime-reset";
import { useTimelineStore } from "./timeline-store";

const store = () => useTimelineStore.getState();
const items = () => store().timeline;
const ids = () => items().map((item) => item.id);
const assistant = (id: string) =>
  items().find(
    (item): item is AssistantTextItem => item.kind === "assistant-text" && item.id === id,
  );

beforeEach(() => store().reset());

describe("streaming replies in the timeline", () => {
  it("grows one item, keeps chunks after the end and drops those for unknown ids", () => {
    store().beginStream({ id: "r1", model: "m1" });
    store().appendChunk("r1", "Hel");
    store().appendChunk("r1", "");
    store().appendChunk("nobody", "lost");
    store().appendChunk("r1", "lo");
    expect(store().activeStreamItemId).toBe("r1");
    store().endStream("r1", { totalTokens: 12 });
    store().appendChunk("r1", "!");
    expect(assistant("r1")).toMatchObject({
      content: "Hello!",
      streaming: false,
      model: "m1",
      totalTokens: 12,
    });
    expect(store().activeStreamItemId).toBeNull();
    expect(ids()).toEqual(["r1"]);
  });

  it("begins the same id again without losing its text, and a new id stops the previous one", () => {
    store().beginStream({ id: "r1" });
    store().appendChunk("r1", "part one");
    store().endStream("r1", {});
    store().beginStream({ id: "r1", model: "later" });
    expect(assistant("r1")).toMatchObject({ content: "part one", streaming: true, model: "later" });
    store().beginStream({ id: "r2" });
    expect(assistant("r1")).toMatchObject({ content: "part one", streaming: false });
    expect(assistant("r2")).toMatchObject({ content: "", streaming: true });
    expect(store().activeStreamItemId).toBe("r2");
  });

  it("ends with the meta's text and exactly its routing", () => {
    store().beginStream({ id: "r1", model: "m1" });
    store().appendChunk("r1", "draft");
    store().endStream("r1", { content: "final", surfaceMode: "agent", cost: 0.5 });
    expect(assistant("r1")).toMatchObject({
      content: "final",
      cost: 0.5,
      model: "m1",
      routing: { surfaceMode: "agent" },
    });
    store().endStream("r1", {});
    const routing = assistant("r1")?.routing;
    expect(routing).toBeDefined();
    expect(Object.values(routing ?? {}).every((value) => value === undefined)).toBe(true);
  });

  it("leaves everything alone when ending an id without an assistant item", () => {
    store().beginStream({ id: "r1" });
    store().endStream("other", { content: "x" });
    expect(store().activeStreamItemId).toBe("r1");
    expect(assistant("r1")?.content).toBe("");
  });

  it("ending another reply keeps the active one", () => {
    store().beginStream({ id: "r1" });
    store().beginStream({ id: "r2" });
    store().endStream("r1", {});
    expect(store().activeStreamItemId).toBe("r2");
  });
});

describe("appending and de-duplicating", () => {
  it("never appends a user or assistant text under an id any item has", () => {
    store().appendAssistantText({ id: "a", content: "reply" });
    expect(store().appendUserText({ id: "a", content: "typed" })).toBe("a");
    expect(store().appendAssistantText({ id: "a", content: "again" })).toBe("a");
    expect(items()).toHaveLength(1);
    expect(items()[0]).toMatchObject({ kind: "assistant-text", content: "reply" });
  });

  it("takes routing and totals from an appended reply's meta", () => {
    store().appendAssistantText({
      id: "a",
      content: "x",
      routing: { executionRoute: "FAST", totalTokens: 9, cost: 0.1, model: "ignored" },
    });
    expect(assistant("a")).toMatchObject({
      routing: { executionRoute: "FAST" },
      totalTokens: 9,
      cost: 0.1,
    });
    expect(assistant("a")?.model).toBeUndefined();
  });

  it("updates a system notice in place and leaves other kinds under its id alone", () => {
    store().appendSystemNotice({ id: "n", variant: "info", text: "one" });
    store().appendUserText({ id: "u", content: "hi" });
    expect(store().appendSystemNotice({ id: "n", variant: "error", text: "two" })).toBe("n");
    expect(store().appendSystemNotice({ id: "u", variant: "error", text: "three" })).toBe("u");
    expect(items()).toMatchObject([
      { kind: "system-notice", id: "n", variant: "error", text: "two" },
      { kind: "user-text", id: "u", content: "hi" },
    ]);
  });

  it("upserts work-log entries by tool call and stage", () => {
    const entry = { stage: "action", status: "running", title: "Reading" } as const;
    const first = store().upsertAgentWorklog({
      ...entry,
      toolCallId: "t1",
      summary: "a",
      origin: "mobile",
    });
    const second = store().upsertAgentWorklog({ ...entry, toolCallId: "t1", status: "completed" });
    const third = store().upsertAgentWorklog({ ...entry, toolCallId: "t1", stage: "result" });
    expect(first).toBe("agent-worklog:t1:action");
    expect(second).toBe(first);
    expect(third).toBe("agent-worklog:t1:result");
    expect(items()).toHaveLength(2);
    const updated = items()[0];
    expect(updated).toMatchObject({ status: "completed", origin: "mobile" });
    expect(updated).not.toHaveProperty("summary");
    expect(updated).not.toHaveProperty("toolCallId");
  });

  it("always appends workflow phases and tool approvals", () => {
    store().appendWorkflowPhase({ phase: "tdd", tddPhase: "red", detail: "" });
    store().appendWorkflowPhase({ phase: "tdd", tddPhase: "red", detail: "" });
    store().appendToolApproval({ requestId: "q", tool: "read_file", args: {} });
    store().appendToolApproval({ requestId: "q", tool: "read_file", args: {} });
    expect(items().map((item) => item.kind)).toEqual([
      "workflow-phase",
      "workflow-phase",
      "tool-approval",
      "tool-approval",
    ]);
  });
});

describe("plan, cascade and tool-approval cards", () => {
  it("upserts a plan card by plan id and patches its status and steps", () => {
    const steps = [{ id: "s1", description: "edit", status: "pending" }] as const;
    const id = store().upsertPlanCard({ planId: "p", title: "Plan", steps: [...steps] });
    expect(store().upsertPlanCard({ planId: "p", status: "accepted" })).toBe(id);
    store().patchPlanStatus("p", "failed", "boom");
    store().patchPlanStatus("p", "in_progress");
    store().patchPlanStep("p", "s1", { error: "x" });
    store().patchPlanStep("p", "missing", { status: "completed" });
    expect(items()).toMatchObject([
      {
        kind: "plan-card",
        title: "Plan",
        status: "in_progress",
        error: "boom",
        steps: [{ id: "s1", status: "pending", error: "x" }],
      },
    ]);
  });

  it("adds cascade steps to existing flows only, keeping names unless new ones come", () => {
    store().upsertCascadeStep("f", { id: "s", status: "running" });
    expect(items()).toHaveLength(0);
    store().upsertCascadeFlow({ flowId: "f" });
    store().upsertCascadeStep("f", { id: "s", status: "running", tool: "shell" });
    store().upsertCascadeStep("f", { id: "s", status: "completed" });
    store().patchCascadeStatus("f", "completed");
    expect(items()).toMatchObject([
      {
        kind: "cascade-flow",
        status: "completed",
        steps: [{ id: "s", name: "s", tool: "shell", status: "completed" }],
      },
    ]);
  });

  it("patches tool approvals and streams their live output", () => {
    store().appendToolApproval({ requestId: "q", tool: "run_command", args: { command: "ls" } });
    store().patchToolApproval("q", { result: { ok: true } });
    store().appendToolApprovalOutput("q", "stdout", "a");
    store().appendToolApprovalOutput("q", "stderr", "b");
    store().appendToolApprovalOutput("q", "stdout", "");
    store().appendToolApprovalOutput("q", "stdout", "c");
    store().setToolApprovalPreview("q", { kind: "command", command: "ls" });
    expect(items()[0]).toMatchObject({
      status: "pending",
      result: { ok: true },
      liveStdout: "ac",
      liveStderr: "b",
      previewLoading: false,
      preview: { kind: "command", command: "ls" },
    });
  });
});

describe("truncating, removing and scroll places", () => {
  function fill(): void {
    store().appendUserText({ id: "u1", content: "one" });
    store().beginStream({ id: "r1" });
    store().appendUserText({ id: "u2", content: "two" });
  }

  it.each([
    ["including", "r1", ["u1", "r1"], "r1"],
    ["before", "r1", ["u1"], null],
    ["including", "u1", ["u1"], null],
    ["including", "missing", ["u1", "r1", "u2"], "r1"],
  ] as const)("keep %s at %s", (keep, at, left, active) => {
    fill();
    store().truncateAt(at, { keep });
    expect(ids()).toEqual(left);
    expect(store().activeStreamItemId).toBe(active);
  });

  it("removes every item of an id", () => {
    store().appendWorkflowPhase({ id: "w", phase: "tdd", tddPhase: "x", detail: "" });
    store().appendWorkflowPhase({ id: "w", phase: "tdd", tddPhase: "y", detail: "" });
    store().removeItem("w");
    expect(items()).toEqual([]);
  });

  it("stores a scroll place only when it changes, and reset forgets all", () => {
    store().setScrollPosition("", { scrollTop: 1, stuckToBottom: false });
    store().setScrollPosition("c", { scrollTop: 10, stuckToBottom: false });
    const before = store().scrollPositions;
    store().setScrollPosition("c", { scrollTop: 10, stuckToBottom: false });
    expect(store().scrollPositions).toBe(before);
    store().clearScrollPosition("c");
    expect(store().scrollPositions).toEqual({});
    store().setScrollPosition("c", { scrollTop: 3, stuckToBottom: true });
    fill();
    resetWorkspaceScopedDesktopState();
    expect(store()).toMatchObject({ timeline: [], activeStreamItemId: null, scrollPositions: {} });
  });

  it("replaces the list and only the changed item on every change", () => {
    fill();
    const before = items();
    store().appendChunk("r1", "x");
    const after = items();
    expect(after).not.toBe(before);
    expect(after[0]).toBe(before[0]);
    expect(after[1]).not.toBe(before[1]);
  });
});

describe("rebuilding from stored messages", () => {
  it("shows each message once, with its own time, attachments made renderable", () => {
    store().beginStream({ id: "stale" });
    hydrateTimelineFromMessages([
      {
        id: "m1",
        role: "user",
        content: "look",
        ts: 5,
        attachments: [{ id: "a", name: "a.txt", type: "text/plain", size: 3, content: "YWJj" }],
      },
      { id: "m1", role: "assistant", content: "dup", ts: 6 },
      { id: "m2", role: "assistant", content: "seen", ts: 7, model: "m", origin: "mobile" },
    ]);
    const expected: Partial<TimelineItem>[] = [
      { kind: "user-text", id: "m1", ts: 5 },
      { kind: "assistant-text", id: "m2", ts: 7, origin: "mobile" },
    ];
    expect(items()).toMatchObject(expected);
    expect(items()[0]).toMatchObject({ attachments: [{ id: "a", name: "a.txt" }] });
    expect(JSON.stringify(items()[0])).not.toContain("YWJj");
    expect(store().activeStreamItemId).toBeNull();
  });
});

describe("the streaming cell", () => {
  it.each([
    ["a bare text is appended without an id check", "chunk", "abchunk"],
    ["a chunk for the cell's id is appended", { id: "s", chunk: "c" }, "abc"],
    ["a chunk for another id is dropped", { id: "t", chunk: "c" }, "ab"],
  ] as const)("%s", (_name, input, content) => {
    const cell = createStore();
    cell.set(startStreamAtom, { id: "s", model: "m" });
    cell.set(setStreamTextAtom, { id: "s", content: "ab" });
    cell.set(appendChunkAtom, input);
    expect(cell.get(streamingMessageAtom)).toMatchObject({
      id: "s",
      role: "assistant",
      content,
      model: "m",
    });
  });

  it("ends only for its own id and gives back the message, an empty content included", () => {
    const cell = createStore();
    cell.set(appendChunkAtom, "nothing in flight");
    expect(cell.get(streamingMessageAtom)).toBeNull();
    cell.set(startStreamAtom, { id: "s" });
    cell.set(appendChunkAtom, "text");
    expect(cell.set(endStreamAtom, { id: "other" })).toBeNull();
    expect(cell.get(streamingMessageAtom)).not.toBeNull();
    expect(cell.set(endStreamAtom, { id: "s", content: "" })).toMatchObject({
      id: "s",
      content: "",
    });
    expect(cell.get(streamingMessageAtom)).toBeNull();
    expect(cell.set(endStreamAtom)).toBeNull();
  });

  it("a new start replaces the message in flight", () => {
    const cell = createStore();
    cell.set(startStreamAtom, { id: "first" });
    cell.set(appendChunkAtom, "old");
    cell.set(startStreamAtom, { id: "second" });
    expect(cell.set(endStreamAtom)).toMatchObject({ id: "second", content: "" });
  });
});
