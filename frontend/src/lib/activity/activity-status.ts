// What an activity record says about the run: failed, still in progress, or finished. The feed,
// the live work trailer and the agent state all judge records by these.
import type { ActivityEntity } from "./activity-types";

export function activityIsFailed(entity: ActivityEntity): boolean {
  switch (entity.kind) {
    case "plan":
      return entity.plan.status === "failed";
    case "activity-update":
      return entity.items.some((item) => item.status === "failed");
    default:
      return entity.status === "failed";
  }
}

/** Still running or about to: a cascade flow never is (only its end is recorded). */
export function activityIsInProgress(entity: ActivityEntity): boolean {
  switch (entity.kind) {
    case "tool":
      return entity.status === "running";
    case "plan":
      return entity.plan.status === "draft" || entity.plan.status === "in_progress";
    case "cascade-step":
      return entity.status === "running" || entity.status === "waiting_approval";
    case "activity-update":
      return entity.items.some(
        (item) => item.status === "in_progress" || item.status === "pending",
      );
    case "cascade-flow":
      return false;
  }
}

export function activityIsFinished(entity: ActivityEntity): boolean {
  switch (entity.kind) {
    case "plan":
      return entity.plan.status === "completed";
    case "activity-update":
      return entity.items.length > 0 && entity.items.every((item) => item.status === "completed");
    default:
      return entity.status === "completed";
  }
}

/**
 * The records of a conversation, oldest first. With `runtimeSessionId` given (null included),
 * only those addressed to no session, to that session, or kept while no session exists.
 */
export function activityInScope(
  items: readonly ActivityEntity[],
  conversationId: string | null,
  runtimeSessionId?: string | null,
): ActivityEntity[] {
  return items
    .filter(
      (item) =>
        item.conversationId === conversationId &&
        (runtimeSessionId === undefined ||
          item.targetSession === null ||
          runtimeSessionId === null ||
          item.targetSession === runtimeSessionId),
    )
    .sort((a, b) => a.ts - b.ts);
}

/** The last element the test accepts (the page's target has no Array.prototype.findLast). */
export function findLast<T, S extends T>(
  items: readonly T[],
  test: ((item: T) => item is S) | ((item: T) => boolean),
): S | undefined {
  for (let index = items.length - 1; index >= 0; index -= 1) {
    const item = items[index];
    if (item !== undefined && test(item)) return item as S;
  }
  return undefined;
}
