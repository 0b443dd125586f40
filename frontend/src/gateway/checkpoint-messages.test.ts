import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useCheckpointStore } from "../stores/checkpoint-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { registerSystemNoticeSink, type SystemNotice } from "./system-notices";
import { deliver, startGatewayHarness } from "./test-support";

const OPEN = "desktop:/home/t/demo";
const entry = (id: string, extra: Record<string, unknown> = {}) => ({
  id,
  workspaceId: OPEN,
  fileUri: `src/${id}.ts`,
  createdAt: 1000,
  createdBy: "tester",
  ...extra,
});
const ids = () => useCheckpointStore.getState().checkpoints.map((stored) => stored.id);

let notices: SystemNotice[];
let undoSink: () => void;

beforeEach(() => {
  startGatewayHarness();
  useSessionStore.getState().setWorkspace({ path: "/home/t/demo", name: "demo" });
  useSessionStore.getState().setRuntimeSessionId("rs-1");
  useCheckpointStore.getState().reset();
  notices = [];
  undoSink = registerSystemNoticeSink((notice) => notices.push(notice));
});

afterEach(() => {
  undoSink();
  uninstallNativeDouble();
  vi.useRealTimers();
});

describe("checkpoint replies", () => {
  it("a created entry is read from its checkpoint object or from the reply itself", () => {
    deliver({ type: "checkpoint.created", data: { checkpoint: entry("a") } });
    deliver({
      type: "checkpoint.created",
      data: entry("b", { createdAt: "2026-01-02T03:04:05Z" }),
    });
    expect(useCheckpointStore.getState().checkpoints).toEqual([
      entry("a"),
      entry("b", { createdAt: 1_767_323_045_000 }),
    ]);
  });

  it("drops created entries of another workspace, another session, or with a word for a time", () => {
    deliver({
      type: "checkpoint.created",
      data: { checkpoint: entry("x", { workspaceId: "desktop:/other" }) },
    });
    deliver({
      type: "checkpoint.created",
      data: { checkpoint: entry("y", { targetSession: "rs-2" }) },
    });
    deliver({
      type: "checkpoint.created",
      data: { checkpoint: entry("z", { createdAt: "soon" }) },
    });
    expect(ids()).toEqual([]);
  });

  it("a repeated id takes the new fields and keeps the others", () => {
    deliver({ type: "checkpoint.created", data: { checkpoint: entry("a", { name: "First" }) } });
    deliver({ type: "checkpoint.created", data: { checkpoint: entry("a", { createdAt: 2000 }) } });
    expect(useCheckpointStore.getState().checkpoints).toEqual([
      entry("a", { name: "First", createdAt: 2000 }),
    ]);
  });

  it("a list reply replaces the store; without a list it changes nothing", () => {
    deliver({ type: "checkpoint.created", data: { checkpoint: entry("old") } });
    deliver({ type: "checkpoint.list.response", data: { workspaceId: OPEN } });
    expect(ids()).toEqual(["old"]);
    const foreign = entry("f", { workspaceId: "desktop:/other" });
    deliver({
      type: "checkpoint.list.response",
      data: { workspaceId: OPEN, checkpoints: [entry("n1"), foreign, { id: "bad" }, entry("n2")] },
    });
    expect(ids()).toEqual(["n1", "n2"]);
    deliver({ type: "checkpoint.list.response", data: { workspaceId: OPEN, checkpoints: [] } });
    expect(ids()).toEqual([]);
  });

  it("a list reply naming another workspace is not taken", () => {
    deliver({
      type: "checkpoint.list.response",
      data: { workspaceId: "desktop:/x", checkpoints: [] },
    });
    deliver({ type: "checkpoint.created", data: { checkpoint: entry("kept") } });
    deliver({
      type: "checkpoint.list.response",
      data: { workspaceId: "desktop:/x", checkpoints: [] },
    });
    expect(ids()).toEqual(["kept"]);
  });

  it("reverts by checkpointId or id, stamping now without a revertedAt", () => {
    vi.useFakeTimers({ now: 5_000 });
    deliver({ type: "checkpoint.list.response", data: { checkpoints: [entry("a"), entry("b")] } });
    deliver({ type: "checkpoint.reverted", data: { checkpointId: "a", revertedAt: 4_000 } });
    deliver({ type: "checkpoint.reverted", data: { id: "b" } });
    expect(useCheckpointStore.getState().checkpoints).toEqual([
      entry("a", { reverted: true, revertedAt: 4_000 }),
      entry("b", { reverted: true, revertedAt: 5_000 }),
    ]);
  });

  it("replies for unknown ids change nothing", () => {
    deliver({ type: "checkpoint.list.response", data: { checkpoints: [entry("a")] } });
    const before = useCheckpointStore.getState().checkpoints;
    deliver({ type: "checkpoint.reverted", data: { checkpointId: "missing" } });
    deliver({ type: "checkpoint.renamed", data: { checkpointId: "missing", name: "New" } });
    deliver({ type: "checkpoint.deleted", data: { checkpointId: "missing" } });
    deliver({ type: "checkpoint.renamed", data: { checkpointId: "a", name: "" } });
    deliver({ type: "checkpoint.deleted", data: {} });
    expect(useCheckpointStore.getState().checkpoints).toEqual(before);
  });

  it("renames and deletes a known entry", () => {
    deliver({ type: "checkpoint.list.response", data: { checkpoints: [entry("a"), entry("b")] } });
    deliver({ type: "checkpoint.renamed", data: { checkpointId: "a", name: "Before refactor" } });
    deliver({ type: "checkpoint.deleted", data: { id: "b" } });
    expect(useCheckpointStore.getState().checkpoints).toEqual([
      entry("a", { name: "Before refactor" }),
    ]);
  });

  it.each([
    [{ message: "Quota reached" }, "Quota reached"],
    [{ message: 3 }, "Checkpoint operation failed"],
    [{}, "Checkpoint operation failed"],
  ])("checkpoint.error %j shows %j on the error line and as a notice", (data, text) => {
    deliver({ type: "checkpoint.error", data: { ...data, workspaceId: "desktop:/other" } });
    expect(useConnectionStore.getState().lastError).toBe(text);
    expect(notices).toEqual([{ variant: "error", text }]);
  });
});
