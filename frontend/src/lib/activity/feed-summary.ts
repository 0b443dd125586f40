// The one-line summary of the activity strip: which record speaks for the run (the last failure,
// else the last record in progress, else the last one), what it says and in which tone.
import { msg } from "@lingui/core/macro";
import { i18n } from "../../i18n/catalog";
import type { ActivityEntity } from "./activity-types";
import {
  activityIsFailed,
  activityIsFinished,
  activityIsInProgress,
  findLast,
} from "./activity-status";

export type FeedTone = "danger" | "active" | "success" | "neutral";

export interface FeedSummary {
  count: number;
  failedCount: number;
  /** The record the summary speaks for; null when there is none. */
  entity: ActivityEntity | null;
  text: string;
  tone: FeedTone;
}

function toolStatusWord(status: "running" | "completed" | "failed"): string {
  switch (status) {
    case "running":
      return i18n._(msg`Running`);
    case "completed":
      return i18n._(msg`Completed`);
    case "failed":
      return i18n._(msg`Failed`);
  }
}

/** What one record says in the strip's header. */
export function summarizeActivity(entity: ActivityEntity): string {
  switch (entity.kind) {
    case "plan":
      return entity.plan.title ?? `${i18n._(msg`Plan `)}${entity.plan.id}`;
    case "tool":
      return `${toolStatusWord(entity.status)}: ${entity.name}`;
    case "cascade-step":
      return `${entity.status.replace("_", " ")}: ${entity.stepName}`;
    case "cascade-flow":
      return `${entity.status}: ${entity.flowId}`;
    case "activity-update": {
      const current = entity.items.find(
        (item) => item.status === "in_progress" || item.status === "pending",
      );
      return current?.label ?? entity.items.at(-1)?.label ?? entity.title ?? entity.requestId;
    }
  }
}

/** The strip's summary of a conversation's records (oldest first). */
export function summarizeFeed(scoped: readonly ActivityEntity[]): FeedSummary {
  const failedCount = scoped.filter(activityIsFailed).length;
  const lastFailed = findLast(scoped, activityIsFailed);
  const lastActive = findLast(scoped, activityIsInProgress);
  const entity = lastFailed ?? lastActive ?? scoped.at(-1) ?? null;
  let tone: FeedTone = "neutral";
  if (lastFailed !== undefined) tone = "danger";
  else if (lastActive !== undefined) tone = "active";
  else if (scoped.length > 0 && scoped.every(activityIsFinished)) tone = "success";
  return {
    count: scoped.length,
    failedCount,
    entity,
    text: entity === null ? "" : summarizeActivity(entity),
    tone,
  };
}
