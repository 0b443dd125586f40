import { describe, expect, it } from "vitest";
import {
  deriveAgentState,
  LINK_DETAILS,
  primary,
  snapshotOf,
  type DeriveAgentStateInput,
} from "./agent-state";

const READY: DeriveAgentStateInput = {
  status: "connected",
  runtimeState: "ready",
  runtimeSessionId: "s1",
  lastError: null,
  activeStreamItemId: null,
  activeStreamStartedAt: null,
  activeStreamHasContent: false,
  activeTools: 0,
  completedTools: 0,
  failedTools: 0,
  pendingApprovalCount: 0,
};
const STREAM = { activeStreamItemId: "r1", activeStreamStartedAt: 1000 };

describe("agent state", () => {
  it.each<[string, Partial<DeriveAgentStateInput>, object]>([
    [
      "ready and idle",
      {},
      { link: { kind: "ready" }, activity: { kind: "idle" }, alert: { kind: "none" } },
    ],
    [
      "disconnected",
      { status: "disconnected" },
      { link: { kind: "offline", detail: LINK_DETAILS.offline } },
    ],
    ["reconnecting", { status: "reconnecting" }, { link: { kind: "reconnecting" } }],
    [
      "awaiting the handshake",
      { runtimeState: "awaiting_handshake" },
      { link: { kind: "handshake-pending", detail: LINK_DETAILS.handshake } },
    ],
    [
      "ready without a runtime session",
      { runtimeSessionId: null },
      { link: { kind: "handshake-pending", detail: LINK_DETAILS.notConfirmed } },
    ],
    [
      "a stream without its start time",
      { activeStreamItemId: "r1" },
      { activity: { kind: "idle" } },
    ],
    ["a stream with nothing yet", STREAM, { activity: { kind: "thinking", startedAt: 1000 } }],
    [
      "no content and one completed tool",
      { ...STREAM, completedTools: 1 },
      { activity: { kind: "acting", startedAt: 1000, activeTools: 0, completedTools: 1 } },
    ],
    [
      "content while a tool runs",
      { ...STREAM, activeStreamHasContent: true, activeTools: 2 },
      { activity: { kind: "streaming", startedAt: 1000, activeTools: 2 } },
    ],
    [
      "a pending approval and a failed tool",
      { pendingApprovalCount: 2, failedTools: 1 },
      { alert: { kind: "awaiting-approval", count: 2 } },
    ],
    ["a failed tool", { failedTools: 3 }, { alert: { kind: "blocked", failedTools: 3 } }],
    ["an error while connected", { lastError: "boom" }, { alert: { kind: "none" } }],
    [
      "an error while reconnecting",
      { lastError: "boom", status: "reconnecting" },
      { alert: { kind: "error", message: "boom" } },
    ],
  ])("%s", (_name, input, expected) => {
    expect(deriveAgentState({ ...READY, ...input })).toMatchObject(expected);
  });

  it.each<[Partial<DeriveAgentStateInput>, string, boolean, boolean]>([
    [{ status: "connecting", pendingApprovalCount: 1 }, "connecting", false, true],
    [{ runtimeSessionId: null }, "handshake-pending", false, true],
    [{ status: "reconnecting", lastError: "x", ...STREAM }, "reconnecting", true, true],
    [{ ...STREAM, pendingApprovalCount: 1 }, "awaiting-approval", true, false],
    [{ ...STREAM, failedTools: 1, activeTools: 1 }, "agent-blocked", true, false],
    [{ ...STREAM }, "agent-thinking", true, false],
    [{ ...STREAM, activeTools: 1 }, "agent-acting", true, false],
    [{ ...STREAM, activeStreamHasContent: true }, "agent-streaming", true, false],
    [{}, "idle", false, false],
  ])("%j reads %s (busy %s, input blocked %s)", (input, label, busy, blocked) => {
    const snapshot = snapshotOf({ ...READY, ...input });
    expect(snapshot.primaryLabel).toBe(label);
    expect(snapshot.agentBusy).toBe(busy);
    expect(snapshot.inputBlocked).toBe(blocked);
    expect(snapshot.ready).toBe(!blocked);
  });

  it("puts an error alert above the activity", () => {
    const state = {
      link: { kind: "ready" },
      activity: { kind: "thinking", startedAt: 1 },
      alert: { kind: "error", message: "x" },
    } as const;
    expect(primary(state)).toBe("gateway-error");
  });
});
