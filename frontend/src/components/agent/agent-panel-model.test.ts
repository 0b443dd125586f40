import { describe, expect, it } from "vitest";
import type { AgentEntry, AgentStatus } from "../../stores/agent-store";
import {
  activeCount,
  actionLabels,
  agentLanes,
  highestRisk,
  inScope,
  isDailyLimitFailure,
  rowActions,
  summaryTiles,
} from "./agent-panel-model";

const agent = (id: string, status: AgentStatus, fields: Partial<AgentEntry> = {}): AgentEntry => ({
  id,
  source: "background",
  title: id,
  status,
  progress: 0,
  conversationId: "c1",
  targetSession: null,
  ...fields,
});

describe("agent panel model", () => {
  it.each<
    [
      string,
      Partial<AgentEntry>,
      {
        conversationId: string | null;
        runtimeSessionId: string | null;
        workspaceId: string | null;
      },
      boolean,
    ]
  >([
    [
      "same conversation",
      {},
      { conversationId: "c1", runtimeSessionId: "rs", workspaceId: null },
      true,
    ],
    [
      "other conversation",
      {},
      { conversationId: "c2", runtimeSessionId: null, workspaceId: null },
      false,
    ],
    [
      "no conversation on both",
      { conversationId: null },
      { conversationId: null, runtimeSessionId: null, workspaceId: null },
      true,
    ],
    [
      "bound to another runtime",
      { targetSession: "rs-2" },
      { conversationId: "c1", runtimeSessionId: "rs", workspaceId: null },
      false,
    ],
    [
      "bound to a runtime, page has none",
      { targetSession: "rs-2" },
      { conversationId: "c1", runtimeSessionId: null, workspaceId: null },
      true,
    ],
    [
      "bound to this runtime",
      { targetSession: "rs" },
      { conversationId: "c1", runtimeSessionId: "rs", workspaceId: null },
      true,
    ],
    [
      "other workspace",
      { workspaceId: "desktop:/b" },
      { conversationId: "c1", runtimeSessionId: null, workspaceId: "desktop:/a" },
      false,
    ],
    [
      "workspace, none open",
      { workspaceId: "desktop:/b" },
      { conversationId: "c1", runtimeSessionId: null, workspaceId: null },
      true,
    ],
  ])("scope: %s", (_, fields, scope, shown) => {
    expect(inScope(agent("a", "running", fields), scope)).toBe(shown);
  });

  it.each<[Partial<AgentEntry>, AgentStatus, boolean]>([
    [{ errorMessage: "Daily cloud agent limit reached" }, "failed", true],
    [{ detail: "The DAILY background AGENT LIMIT REACHED for today" }, "failed", true],
    [{ detail: "daily", errorMessage: "agent limit reached" }, "failed", true],
    [{ errorMessage: "daily cloud agent limit reached" }, "cancelled", false],
    [{ errorMessage: "agent limit reached" }, "failed", false],
    [{ errorMessage: "Out of memory" }, "failed", false],
  ])("daily-limit failure: %j %s -> %s", (fields, status, hidden) => {
    expect(isDailyLimitFailure(agent("a", status, fields))).toBe(hidden);
  });

  it("agents -> lanes in lane order, tiles and the active count", () => {
    const agents = [
      agent("done", "completed"),
      agent("run", "running"),
      agent("wait", "approval_required"),
      agent("gone", "cancelled"),
      agent("new", "spawned"),
      agent("review", "ready_for_review"),
      agent("ask", "needs_input"),
    ];
    expect(
      agentLanes(agents).map(({ lane, agents: held }) => [lane.label, held.map((a) => a.id)]),
    ).toEqual([
      ["Active", ["run", "new"]],
      ["Needs approval", ["wait"]],
      ["Needs input", ["ask"]],
      ["Ready for review", ["review"]],
      ["Completed", ["done", "gone"]],
    ]);
    expect(summaryTiles(agents).map((tile) => [tile.label, tile.count])).toEqual([
      ["Active", 2],
      ["Approval", 1],
      ["Review", 1],
      ["Done", 1],
    ]);
    expect(activeCount(agents)).toBe(5);
    expect(summaryTiles([]).map((tile) => tile.count)).toEqual([0, 0, 0, 0]);
  });

  it.each<[AgentStatus, "background" | "cloud", string[]]>([
    ["running", "background", ["logs", "artifacts", "timeline", "pause", "cancel"]],
    ["paused", "background", ["logs", "artifacts", "timeline", "resume", "cancel"]],
    ["completed", "background", ["logs", "artifacts", "timeline", "accept", "revert"]],
    ["ready_for_review", "background", ["logs", "artifacts", "timeline", "accept", "revert"]],
    ["spawned", "background", ["logs", "timeline", "cancel"]],
    [
      "approval_required",
      "background",
      ["logs", "artifacts", "timeline", "approve", "reject", "cancel"],
    ],
    ["needs_input", "background", ["logs", "artifacts", "timeline"]],
    ["failed", "background", []],
    ["cancelled", "background", []],
    ["running", "cloud", []],
    ["approval_required", "cloud", []],
  ])("row actions: %s %s agent -> %j", (status, source, actions) => {
    expect(rowActions({ status, source })).toEqual(actions);
  });

  it("approve and reject name a tool when a pending approval is held, else the plan", () => {
    const tool = { pendingApproval: { id: "t1", summary: "Run" } };
    expect(actionLabels("approve", tool)).toEqual({
      idle: "Approve tool",
      running: "Approving tool...",
    });
    expect(actionLabels("reject", {})).toEqual({
      idle: "Reject plan",
      running: "Rejecting plan...",
    });
    expect(actionLabels("timeline", {})).toEqual({ idle: "Timeline", running: "Loading..." });
    expect(actionLabels("cancel", {})).toEqual({ idle: "Cancel", running: "Cancelling..." });
  });

  it("the highest risk wins, the first of equal ones", () => {
    const flag = (id: string, level: "low" | "medium" | "high" | "critical") => ({
      id,
      label: id,
      level,
    });
    expect(
      highestRisk([flag("a", "medium"), flag("b", "high"), flag("c", "high"), flag("d", "low")])
        ?.id,
    ).toBe("b");
    expect(highestRisk([])).toBeUndefined();
  });
});
