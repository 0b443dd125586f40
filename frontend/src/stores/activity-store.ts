// A flat trace of what the agent is doing, per conversation: plans and their steps, cascade
// steps and flows, tool calls and the gateway's activity lists. Records are kept in the order
// they first arrived; each reader orders them by time itself. The activity strip, the live work
// trailer and the agent state read it.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";
import type {
  ActivityEntity,
  PlanActivity,
  PlanStatusUpdate,
  PlanStepUpdate,
  ToolActivity,
  ToolStatusUpdate,
} from "../lib/activity/activity-types";

export type * from "../lib/activity/activity-types";

interface ActivityState {
  items: ActivityEntity[];
  /** Replaces the record with the same id in place (its time too), else appends it. */
  upsert: (entity: ActivityEntity) => void;
  applyPlanStepUpdate: (update: PlanStepUpdate) => void;
  applyPlanStatusUpdate: (update: PlanStatusUpdate) => void;
  applyToolStatusUpdate: (update: ToolStatusUpdate) => void;
  /** Drops the record with this id (a discarded plan's). */
  remove: (id: string) => void;
  reset: () => void;
}

function withStepStatus(entity: PlanActivity, update: PlanStepUpdate): PlanActivity | null {
  if (!entity.plan.steps.some((step) => step.id === update.stepId)) return null;
  const steps = entity.plan.steps.map((step) =>
    step.id === update.stepId ? { ...step, status: update.status } : step,
  );
  return { ...entity, plan: { ...entity.plan, steps } };
}

function withPlanStatus(entity: PlanActivity, update: PlanStatusUpdate): PlanActivity {
  const plan = { ...entity.plan, status: update.status };
  if (update.errorMessage !== undefined) plan.errorMessage = update.errorMessage;
  return { ...entity, plan };
}

function withToolStatus(entity: ToolActivity, update: ToolStatusUpdate): ToolActivity {
  const next: ToolActivity = { ...entity, status: update.status };
  if (update.errorMessage === undefined) delete next.errorMessage;
  else next.errorMessage = update.errorMessage;
  if (update.resultPreview !== undefined) next.resultPreview = update.resultPreview;
  if (update.diffData !== undefined) next.diffData = update.diffData;
  if (update.executionTimeMs !== undefined) next.executionTimeMs = update.executionTimeMs;
  return next;
}

/** The list with its first record of the kind that `change` accepts replaced, or null. */
function replaceFirst<T extends ActivityEntity>(
  items: readonly ActivityEntity[],
  matches: (item: ActivityEntity) => item is T,
  change: (item: T) => T | null,
): ActivityEntity[] | null {
  const index = items.findIndex(matches);
  const found = items[index];
  if (found === undefined || !matches(found)) return null;
  const changed = change(found);
  if (changed === null) return null;
  const next = items.slice();
  next[index] = changed;
  return next;
}

const planWithId =
  (planId: string) =>
  (item: ActivityEntity): item is PlanActivity =>
    item.kind === "plan" && item.plan.id === planId;

export const useActivityStore = create<ActivityState>()((set, get) => {
  const apply = (next: ActivityEntity[] | null) => {
    if (next !== null) set({ items: next });
  };
  return {
    items: [],
    upsert: (entity) => {
      const { items } = get();
      const index = items.findIndex((item) => item.id === entity.id);
      if (index === -1) {
        set({ items: [...items, entity] });
        return;
      }
      const next = items.slice();
      next[index] = entity;
      set({ items: next });
    },
    applyPlanStepUpdate: (update) =>
      apply(
        replaceFirst(get().items, planWithId(update.planId), (entity) =>
          withStepStatus(entity, update),
        ),
      ),
    applyPlanStatusUpdate: (update) =>
      apply(
        replaceFirst(get().items, planWithId(update.planId), (entity) =>
          withPlanStatus(entity, update),
        ),
      ),
    applyToolStatusUpdate: (update) =>
      apply(
        replaceFirst(
          get().items,
          (item): item is ToolActivity => item.kind === "tool" && item.toolId === update.toolId,
          (entity) => withToolStatus(entity, update),
        ),
      ),
    remove: (id) => {
      const { items } = get();
      const next = items.filter((item) => item.id !== id);
      if (next.length !== items.length) set({ items: next });
    },
    reset: () => set({ items: [] }),
  };
});

registerRuntimeReset("activity", () => useActivityStore.getState().reset());
