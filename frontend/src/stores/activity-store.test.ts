import { beforeEach, describe, expect, it } from "vitest";
import { useActivityStore, type PlanActivity, type ToolActivity } from "./activity-store";

const base = { ts: 1, conversationId: "c", targetSession: null };
const plan = (id: string, extra: Partial<PlanActivity["plan"]> = {}): PlanActivity => ({
  id: `plan:${id}`,
  kind: "plan",
  ...base,
  plan: {
    id,
    status: "draft",
    steps: [
      { id: "s1", description: "one", status: "pending" },
      { id: "s2", description: "two", status: "pending" },
    ],
    ...extra,
  },
});
const tool = (id: string, extra: Partial<ToolActivity> = {}): ToolActivity => ({
  id: `tool:${id}`,
  kind: "tool",
  ...base,
  toolId: id,
  name: "read_file",
  status: "running",
  ...extra,
});
const store = () => useActivityStore.getState();

beforeEach(() => store().reset());

describe("activity store", () => {
  it("replaces a record in place, time included, and appends new ones", () => {
    store().upsert(tool("a"));
    store().upsert(tool("b"));
    store().upsert(tool("a", { ts: 9, status: "completed" }));
    expect(store().items.map((item) => [item.id, item.ts])).toEqual([
      ["tool:a", 9],
      ["tool:b", 1],
    ]);
  });

  it("updates a plan's step and status, keeping an old error without a new one", () => {
    store().upsert(plan("p"));
    const before = store().items;
    store().applyPlanStepUpdate({ planId: "p", stepId: "nope", status: "failed" });
    store().applyPlanStepUpdate({ planId: "other", stepId: "s1", status: "failed" });
    expect(store().items).toBe(before);
    store().applyPlanStepUpdate({ planId: "p", stepId: "s2", status: "failed", errorMessage: "x" });
    store().applyPlanStatusUpdate({ planId: "p", status: "failed", errorMessage: "boom" });
    store().applyPlanStatusUpdate({ planId: "p", status: "in_progress" });
    expect((store().items[0] as PlanActivity).plan).toEqual({
      id: "p",
      status: "in_progress",
      errorMessage: "boom",
      steps: [
        { id: "s1", description: "one", status: "pending" },
        { id: "s2", description: "two", status: "failed" },
      ],
    });
  });

  it("sets a tool's status, clears its error, and replaces only the fields an update carries", () => {
    store().upsert(
      tool("t", { status: "failed", errorMessage: "old", resultPreview: "r", executionTimeMs: 3 }),
    );
    store().applyToolStatusUpdate({ toolId: "t", status: "completed", diffData: { a: 1 } });
    store().applyToolStatusUpdate({ toolId: "missing", status: "failed" });
    expect(store().items).toEqual([
      tool("t", {
        status: "completed",
        resultPreview: "r",
        executionTimeMs: 3,
        diffData: { a: 1 },
      }),
    ]);
  });
});
