import { beforeEach, describe, expect, it } from "vitest";
import { useAgentStore, type AgentEntry } from "./agent-store";
import { resetWorkspaceScopedDesktopState } from "./runtime-reset";

const base: AgentEntry = {
  id: "a1",
  workUnitId: "wu1",
  source: "background",
  title: "Task",
  status: "running",
  progress: 0.5,
  conversationId: "c1",
  targetSession: null,
};
const store = () => useAgentStore.getState();
const first = () => store().agents[0];

beforeEach(() => store().reset());

describe("agent store", () => {
  it("upsert appends new ids in arrival order and merges known ones key by key", () => {
    store().upsert({ ...base, detail: "step 1", createdAt: 5 });
    store().upsert({ ...base, id: "a2", conversationId: null });
    store().upsert({ ...base, title: "Renamed", detail: undefined });
    expect(store().agents.map((agent) => agent.id)).toEqual(["a1", "a2"]);
    expect(first()).toMatchObject({ title: "Renamed", createdAt: 5 });
    expect(first()?.detail).toBeUndefined();
    expect(
      store()
        .forConversation(null)
        .map((agent) => agent.id),
    ).toEqual(["a2"]);
  });

  it("status keeps the error unless given; lists set their counts; unknown ids change nothing", () => {
    store().upsert({ ...base, errorMessage: "old" });
    store().setStatus("a1", "paused");
    expect(first()).toMatchObject({ status: "paused", errorMessage: "old" });
    store().setStatus("a1", "failed", "new");
    store().setLogs("a1", [{ id: "l", message: "m" }]);
    store().setArtifacts("a1", []);
    expect(first()).toMatchObject({ errorMessage: "new", logsCount: 1, artifactsCount: 0 });
    const before = store().agents;
    store().setProgress("ghost", 1);
    store().appendTimeline("ghost", { id: "t", type: "x", title: "x" });
    expect(store().agents).toBe(before);
  });

  it("workspace state is set by work unit id; a null worktree clears it, absent parts stay", () => {
    store().upsert(base);
    const worktree = {
      id: "wt",
      workUnitId: "wu1",
      runtimeSessionId: "rs",
      branchName: "b",
      baseRef: "main",
      status: "ready",
    };
    store().setWorkspaceState("wu1", { worktree, checkpoints: [] });
    store().setWorkspaceState("a1", {
      checkpoints: [{ id: "c", workUnitId: "wu1", kind: "k", status: "s" }],
    });
    expect(first()?.worktree).toEqual(worktree);
    expect(first()?.checkpoints).toHaveLength(1);
    store().setWorkspaceState("wu1", { worktree: null });
    expect(first()?.worktree).toBeNull();
  });

  it("is emptied by the workspace-scoped reset", () => {
    store().upsert(base);
    resetWorkspaceScopedDesktopState();
    expect(store().agents).toEqual([]);
  });
});
