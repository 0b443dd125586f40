import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  hydrateKnownAgentWorkspaceState,
  setWorkUnitWorkspaceSource,
} from "./agent-operations-hydration";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useAgentStore, type AgentEntry } from "../../stores/agent-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { registerSystemNoticeSink } from "../system-notices";
import { deliver, startGatewayHarness } from "../test-support";

let undoSink: () => void = () => undefined;
beforeEach(() => {
  startGatewayHarness();
  useSessionStore.setState({ runtimeSessionId: "rs-1", conversationId: "c1" });
  useConnectionStore.getState().setRuntimeState("ready");
  useAgentStore.getState().reset();
  useTimelineStore.getState().reset();
  undoSink = registerSystemNoticeSink((notice) =>
    useTimelineStore.getState().appendSystemNotice(notice),
  );
});
afterEach(() => {
  undoSink();
  uninstallNativeDouble();
});

const agents = () => useAgentStore.getState().agents;
const agent = (id = "ag1") => agents().find((entry) => entry.id === id);
const send = (type: string, data: Record<string, unknown>) => deliver({ type, data });
const reply = (data: Record<string, unknown>) => send("background_agent_response", data);
const notices = () =>
  useTimelineStore
    .getState()
    .timeline.flatMap((item) => (item.kind === "system-notice" ? [[item.variant, item.text]] : []));

/** A known background agent waiting for a tool approval. */
function seedWaiting(): void {
  useAgentStore.getState().upsert({
    id: "ag1",
    source: "background",
    title: "Fix the build",
    status: "approval_required",
    progress: 0.3,
    conversationId: "c1",
    targetSession: "rs-1",
    detail: "Waiting",
    logs: [{ id: "l1", message: "kept" }],
    pendingApproval: { id: "tool-1", summary: "Run the tests" },
  });
}

/** A known background agent of the work unit "wu1". */
function seedWorkUnit(): void {
  useAgentStore.getState().upsert({
    id: "ag1",
    workUnitId: "wu1",
    source: "background",
    title: "t",
    status: "running",
    progress: 0,
    conversationId: "c1",
    targetSession: null,
  });
}

describe("agent events", () => {
  // Each row: an event on a known (seeded) or unknown agent, and the entry it leaves.
  it.each<[string, string, Record<string, unknown>, boolean, Partial<AgentEntry> | undefined]>([
    [
      "cloud spawned, unknown",
      "cloud.agent.spawned",
      { agentId: "ag1", title: "Index docs", progress: 10, conversationId: "c1" },
      false,
      {
        source: "cloud",
        title: "Index docs",
        status: "spawned",
        progress: 0.1,
        executionMode: null,
      },
    ],
    [
      "plan ready, unknown",
      "background.agent.plan.ready",
      { agentId: "ag1", approvalId: "plan-1", summary: "Plan of 3 steps" },
      false,
      {
        source: "background",
        title: "ag1",
        status: "approval_required",
        executionMode: "local_runtime_controlled",
        pendingApproval: { id: "plan-1", summary: "Plan of 3 steps" },
      },
    ],
    [
      "background paused, unknown: no source, ignored",
      "background.agent.paused",
      { agentId: "ag1" },
      false,
      undefined,
    ],
    [
      "background progress, unknown: ignored",
      "background.agent.progress",
      { agentId: "ag1", progress: 5 },
      false,
      undefined,
    ],
    [
      "cloud progress, unknown: created running",
      "cloud.agent.progress",
      { agentId: "ag1", progress: 0.5 },
      false,
      { source: "cloud", status: "running", progress: 0.5 },
    ],
    [
      "cloud failed, unknown",
      "cloud.agent.failed",
      { agentId: "ag1", message: "Sandbox died" },
      false,
      { source: "cloud", status: "failed", errorMessage: "Sandbox died" },
    ],
    [
      "resumed, known: pending approval cleared, the rest kept",
      "background.agent.resumed",
      { agentId: "ag1" },
      true,
      {
        status: "running",
        title: "Fix the build",
        progress: 0.3,
        detail: "Waiting",
        pendingApproval: undefined,
        logs: [{ id: "l1", message: "kept" }],
      },
    ],
    [
      "approval required again, known: the held approval stays without a new one",
      "background.agent.approval.required",
      { agentId: "ag1", title: "Renamed", progress: 60 },
      true,
      {
        status: "approval_required",
        title: "Renamed",
        progress: 0.6,
        pendingApproval: { id: "tool-1", summary: "Run the tests" },
      },
    ],
    [
      "progress, known: its message is detail, never the error line",
      "background.agent.progress",
      { agentId: "ag1", progress: 80, message: "Running tests" },
      true,
      {
        status: "approval_required",
        progress: 0.8,
        detail: "Running tests",
      },
    ],
    [
      "failed, known: the message is the error, logs replaced when carried",
      "background.agent.failed",
      { agentId: "ag1", message: "Out of memory", logs: ["oom"] },
      true,
      {
        status: "failed",
        errorMessage: "Out of memory",
        logs: [{ id: "log-0", message: "oom" }],
        logsCount: 1,
        pendingApproval: undefined,
      },
    ],
  ])("%s", (_, type, data, known, expected) => {
    if (known) seedWaiting();
    send(type, data);
    if (expected === undefined) expect(agent()).toBeUndefined();
    else expect(agent()).toMatchObject(expected);
  });

  it("a progress on a spawned agent makes it running; a paused one stays paused", () => {
    send("cloud.agent.spawned", { agentId: "ag1" });
    send("cloud.agent.progress", { agentId: "ag1", progress: 0.2, message: "Cloning" });
    expect(agent()).toMatchObject({ status: "running", detail: "Cloning" });
    expect(agent()?.errorMessage).toBeUndefined();
    send("background.agent.paused", { agentId: "ag1" });
    send("cloud.agent.progress", { agentId: "ag1", progress: 0.4 });
    expect(agent()).toMatchObject({ status: "paused", progress: 0.4 });
  });

  it("events for another runtime session are not applied", () => {
    send("cloud.agent.spawned", { agentId: "ag1", targetSession: "rs-other" });
    expect(agents()).toEqual([]);
  });

  it("work-unit records: status words, cloud mode, and the full record replaces the entry", () => {
    send("agent.workunit.created", {
      id: "wu-agent",
      task: "Migrate the schema",
      status: "waiting_for_plan_approval",
      executionMode: "cloud",
      progress: 42,
      logs: ["one", "two"],
      toolCallId: "t9",
    });
    expect(agent("wu-agent")).toMatchObject({
      source: "cloud",
      title: "Migrate the schema",
      status: "approval_required",
      progress: 0.42,
      logsCount: 2,
      pendingApproval: { id: "t9", summary: "Approval required" },
    });
    send("agent.workunit.updated", { agentId: "wu-agent", status: "failed", currentStep: "Lint" });
    expect(agent("wu-agent")).toMatchObject({
      source: "background",
      title: "wu-agent",
      status: "failed",
      errorMessage: "Lint",
      logs: undefined,
      pendingApproval: undefined,
    });
  });

  it("a work-unit timeline event is placed by time; an item without title or summary is dropped", () => {
    seedWorkUnit();
    const append = (event: Record<string, unknown>) =>
      send("agent.workunit.timeline.appended", { workUnitId: "wu1", event });
    append({ id: "e2", title: "Second", timestamp: 20 });
    append({ id: "e1", title: "First", timestamp: 10 });
    append({ id: "e2", title: "Second, again", timestamp: 20 });
    append({ id: "e3", status: "no title" });
    append({ summary: "No id", timestamp: 30 });
    expect(agent()?.timeline?.map((item) => [item.id, item.title])).toEqual([
      ["e1", "First"],
      ["e2", "Second, again"],
      ["timeline-2", "No id"],
    ]);
  });
});

describe("agent replies", () => {
  // Each row: the reply's data on the seeded agent, and what it leaves.
  it.each<[string, Record<string, unknown>, Partial<AgentEntry> | undefined]>([
    [
      "paused without a record",
      { type: "background_agent_paused", agentId: "ag1" },
      { status: "paused" },
    ],
    [
      "tool approved",
      { type: "background_agent_tool_approved", agentId: "ag1" },
      { status: "running", pendingApproval: undefined },
    ],
    [
      "plan rejected",
      { type: "background_agent_plan_rejected", agentId: "ag1" },
      { status: "cancelled" },
    ],
    ["reverted", { type: "background_agent_reverted", agentId: "ag1" }, { status: "completed" }],
    [
      "status with a record",
      {
        type: "background_agent_status",
        conversationId: "c1",
        status: { id: "ag1", status: "ready_for_review", task: "Fix the build, v2" },
      },
      { status: "ready_for_review", title: "Fix the build, v2", conversationId: "c1" },
    ],
    [
      "cancelled with a session record",
      { type: "background_agent_cancelled", session: { agentId: "ag1", status: "cancelled" } },
      { status: "cancelled", conversationId: null },
    ],
    [
      "cloud status without a record",
      { type: "cloud_agent_status", agentId: "ag1" },
      { status: "running", source: "background" },
    ],
    [
      "logs by session id",
      { type: "background_agent_logs", sessionId: "ag1", logs: [{ id: "x", message: "hello" }] },
      { logs: [{ id: "x", message: "hello" }], logsCount: 1 },
    ],
    [
      "logs without a list",
      { type: "background_agent_logs", agentId: "ag1", logs: "nope" },
      { logs: [{ id: "l1", message: "kept" }] },
    ],
    [
      "artifacts",
      {
        type: "background_agent_artifacts",
        agentId: "ag1",
        artifacts: [{ id: "a1", uri: "https://x.test/a1" }],
      },
      {
        artifacts: [{ id: "a1", name: "https://x.test/a1", uri: "https://x.test/a1" }],
        artifactsCount: 1,
      },
    ],
    [
      "timeline from items",
      { type: "background_agent_timeline", agentId: "ag1", items: [{ title: "Started" }] },
      { timeline: [{ id: "timeline-0", type: "work_unit.status", title: "Started" }] },
    ],
    [
      "unknown inner type",
      {
        type: "background_agent_spawned",
        agentId: "ag1",
        status: { id: "ag1", status: "completed" },
      },
      { status: "approval_required" },
    ],
  ])("%s", (_, data, expected) => {
    seedWaiting();
    reply(data);
    expect(agent()).toMatchObject(expected ?? {});
  });

  it("a list reply upserts every agent with the reply's routing; a logs reply for an unknown agent changes nothing", () => {
    reply({
      type: "background_agent_list",
      conversationId: "c1",
      agents: [
        { id: "a", task: "One", status: "running", targetSession: "rs-9" },
        "junk",
        { task: "no id" },
        { agentId: "b", status: "completed", conversationId: "c-other" },
      ],
    });
    expect(agents().map((entry) => [entry.id, entry.status, entry.conversationId])).toEqual([
      ["a", "running", "c1"],
      ["b", "completed", "c1"],
    ]);
    expect(agent("a")?.targetSession).toBe("rs-9");
    send("cloud_agent_response", {
      type: "cloud_agent_list",
      agents: [{ id: "c", status: "queued" }],
    });
    expect(agent("c")).toMatchObject({ source: "cloud", status: "spawned" });
    reply({ type: "background_agent_logs", agentId: "ghost", logs: ["x"] });
    expect(agents()).toHaveLength(3);
  });

  it("a reply naming another workspace is not applied", () => {
    useSessionStore.setState({ workspace: { path: "/w", name: "w" } });
    reply({ type: "background_agent_list", workspaceId: "ws-elsewhere", agents: [{ id: "a" }] });
    expect(agents()).toEqual([]);
  });

  it("agent errors fail the agent and are reported; without an agent id only reported", () => {
    seedWaiting();
    send("background_agent_error", { agentId: "ag1", error: { message: "Quota exceeded" } });
    expect(agent()).toMatchObject({ status: "failed", errorMessage: "Quota exceeded" });
    send("cloud_agent_error", {});
    expect(useConnectionStore.getState().lastError).toBe("Background agent error");
    expect(notices()).toEqual([
      ["error", "Quota exceeded"],
      ["error", "Background agent error"],
    ]);
    expect(agents()).toHaveLength(1);
  });
});

describe("work-unit workspace", () => {
  const worktree = {
    id: "wt1",
    workUnitId: "wu1",
    runtimeSessionId: "rs-1",
    branchName: "agent/wu1",
    baseRef: "main",
    status: "ready",
    createdAt: "2026-01-01T00:00:00Z",
  };
  const checkpoint = (id: string, createdAt: number, status = "created") => ({
    id,
    workUnitId: "wu1",
    kind: "manual",
    status,
    createdAt,
  });

  it("worktree and checkpoint replies: incomplete ones change nothing, checkpoints merge newest first", () => {
    seedWorkUnit();
    reply({ type: "background_agent_worktree", worktree: { ...worktree, baseRef: "" } });
    expect(agent()?.worktree).toBeUndefined();
    reply({ type: "background_agent_worktree", worktree });
    expect(agent()?.worktree).toMatchObject({ id: "wt1", createdAt: Date.UTC(2026, 0, 1) });
    reply({ type: "background_agent_checkpoint", checkpoint: checkpoint("cp1", 10) });
    reply({ type: "background_agent_checkpoint", checkpoint: checkpoint("cp2", 20) });
    reply({
      type: "background_agent_checkpoint_restore_preview",
      checkpoint: {
        ...checkpoint("cp1", 30, "previewed"),
        metadata: { restorePreview: { state: "ready_for_review" } },
      },
    });
    expect(agent()?.checkpoints?.map((item) => [item.id, item.status])).toEqual([
      ["cp1", "previewed"],
      ["cp2", "created"],
    ]);
    expect(agent()?.worktree?.id).toBe("wt1");
  });

  it("hydration: at most one fetch per work unit while one runs; failures change nothing", async () => {
    seedWorkUnit();
    const started: string[] = [];
    let finish: () => void = () => undefined;
    const undo = setWorkUnitWorkspaceSource({
      getAgentWorktree: (id) => {
        started.push(id);
        return new Promise((resolve) => {
          finish = () => resolve({ ...worktree, createdAt: 1, workUnitId: id });
        });
      },
      listAgentCheckpoints: () => Promise.resolve([checkpoint("cp1", 1)]),
    });
    try {
      reply({
        type: "background_agent_list",
        agents: [{ id: "ag1", workUnitId: "wu1", status: "running" }],
      });
      reply({
        type: "background_agent_list",
        agents: [{ id: "ag1", workUnitId: "wu1", status: "running" }],
      });
      expect(started).toEqual(["wu1"]);
      finish();
      await expect.poll(() => agent()?.checkpoints?.length).toBe(1);
      expect(agent()?.worktree?.id).toBe("wt1");
      undo();
      let failed = false;
      const undoFailing = setWorkUnitWorkspaceSource({
        getAgentWorktree: () => Promise.reject(new Error("404")),
        listAgentCheckpoints: () => {
          failed = true;
          return Promise.resolve([]);
        },
      });
      hydrateKnownAgentWorkspaceState();
      await expect.poll(() => failed).toBe(true);
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(agent()?.checkpoints?.length).toBe(1);
      undoFailing();
    } finally {
      undo();
    }
  });
});
