import { describe, expect, it } from "vitest";
import type { ActivityEntity, NormalizedActivityItem } from "./activity-types";
import { activityInScope } from "./activity-status";
import { summarizeFeed } from "./feed-summary";
import {
  clampPanelWidth,
  draggedPanelWidth,
  placePanel,
  readStoredPanelWidth,
  RUN_DETAILS_WIDTH_KEY,
} from "./run-details-geometry";

let clock = 0;
const base = () => ({ ts: (clock += 1), conversationId: "c", targetSession: null });
const tool = (name: string, status: "running" | "completed" | "failed"): ActivityEntity => ({
  id: `tool:${name}`,
  kind: "tool",
  ...base(),
  toolId: name,
  name,
  status,
});
const plan = (
  status: "draft" | "completed" | "failed" | "accepted",
  title?: string,
): ActivityEntity => ({
  id: "plan:p1",
  kind: "plan",
  ...base(),
  plan: { id: "p1", status, steps: [], ...(title === undefined ? {} : { title }) },
});
const step = (status: "waiting_approval" | "completed" | "failed"): ActivityEntity => ({
  id: "cascade:f:s",
  kind: "cascade-step",
  ...base(),
  flowId: "f",
  stepId: "s",
  stepName: "Deploy",
  status,
});
const flow = (): ActivityEntity => ({
  id: "cascade-flow:f",
  kind: "cascade-flow",
  ...base(),
  flowId: "f",
  status: "completed",
});
const item = (label: string, status: NormalizedActivityItem["status"]) => ({
  id: label,
  label,
  status,
});
const update = (items: NormalizedActivityItem[], title?: string): ActivityEntity => ({
  id: "activity:r",
  kind: "activity-update",
  ...base(),
  requestId: "r",
  items,
  ...(title === undefined ? {} : { title }),
});

describe("feed summary", () => {
  it.each<[string, ActivityEntity[], number, string, string]>([
    ["nothing", [], 0, "", "neutral"],
    ["a running tool", [tool("read_file", "running")], 0, "Running: read_file", "active"],
    [
      "the last failure over a later running tool",
      [tool("a", "failed"), tool("b", "failed"), tool("c", "running")],
      2,
      "Failed: b",
      "danger",
    ],
    ["all done", [tool("a", "completed"), flow()], 0, "completed: f", "success"],
    ["a plan without title", [plan("draft")], 0, "Plan p1", "active"],
    ["a titled failed plan", [plan("failed", "Fix it")], 1, "Fix it", "danger"],
    ["an accepted plan is neither done nor active", [plan("accepted", "P")], 0, "P", "neutral"],
    ["a waiting cascade step", [step("waiting_approval")], 0, "waiting approval: Deploy", "active"],
    [
      "a failed cascade step",
      [tool("a", "completed"), step("failed")],
      1,
      "failed: Deploy",
      "danger",
    ],
    [
      "an update: its first item in progress",
      [update([item("Read", "completed"), item("Test", "pending"), item("Lint", "in_progress")])],
      0,
      "Test",
      "active",
    ],
    [
      "an update: its last item",
      [update([item("Read", "completed"), item("Test", "cancelled")])],
      0,
      "Test",
      "neutral",
    ],
    ["an update with a failed item", [update([item("Test", "failed")])], 1, "Test", "danger"],
    ["an update without items: its title", [update([], "Checking")], 0, "Checking", "neutral"],
    ["an update without items or title: its request", [update([])], 0, "r", "neutral"],
  ])("%s", (_name, entities, failed, text, tone) => {
    const summary = summarizeFeed(entities);
    expect(summary).toMatchObject({ count: entities.length, failedCount: failed, text, tone });
  });

  it("scopes to the conversation, oldest first, and to the runtime session when asked", () => {
    const entities: ActivityEntity[] = [
      { ...tool("late", "running"), ts: 30 },
      { ...tool("early", "running"), ts: 10 },
      { ...tool("other", "running"), ts: 20, conversationId: "d" },
      { ...tool("elsewhere", "running"), ts: 5, targetSession: "s2" },
      { ...tool("here", "running"), ts: 6, targetSession: "s1" },
    ];
    const names = (list: ActivityEntity[]) => list.map((entity) => entity.id);
    expect(names(activityInScope(entities, "c"))).toEqual([
      "tool:elsewhere",
      "tool:here",
      "tool:early",
      "tool:late",
    ]);
    expect(names(activityInScope(entities, "c", "s1"))).toEqual([
      "tool:here",
      "tool:early",
      "tool:late",
    ]);
    expect(names(activityInScope(entities, "c", null))).toHaveLength(4);
  });
});

describe("run details geometry", () => {
  it.each([
    [440, 1280, 440],
    [1000, 900, 720],
    [1000, 600, 568],
    [100, 1280, 320],
    [500, 340, 308],
  ])("width %i in a %i px window is %i", (width, windowWidth, expected) => {
    expect(clampPanelWidth(width, windowWidth)).toBe(expected);
  });

  it.each<[string | null, number]>([
    [null, 440],
    ["612", 612],
    ["1000", 1000],
    ["abc", 440],
    ["0", 440],
    ["-20", 440],
  ])("stored %j reads %i", (stored, expected) => {
    const storage = { getItem: (key: string) => (key === RUN_DETAILS_WIDTH_KEY ? stored : null) };
    expect(readStoredPanelWidth(storage)).toBe(expected);
  });

  it("reads the default when the storage refuses", () => {
    const storage = {
      getItem: () => {
        throw new Error("denied");
      },
    };
    expect(readStoredPanelWidth(storage)).toBe(440);
  });

  it("floats 6 px under the header, 16 px clear of the edge, at least 180 px high", () => {
    expect(placePanel({ bottom: 40, right: 1200 }, { width: 1280, height: 800 })).toEqual({
      top: 46,
      right: 80,
      maxHeight: 534,
    });
    expect(placePanel({ bottom: 500, right: 1279 }, { width: 1280, height: 800 })).toEqual({
      top: 506,
      right: 16,
      maxHeight: 180,
    });
  });

  it("widens when the left edge is dragged left, within the window's limits", () => {
    expect(draggedPanelWidth(440, 800, 700, 1280)).toBe(540);
    expect(draggedPanelWidth(440, 800, 900, 1280)).toBe(340);
    expect(draggedPanelWidth(440, 800, 0, 1280)).toBe(720);
  });
});
