// The live work trailer's state, derived whole from the activity records of the conversation in
// the runtime session's scope. Holds nothing; the lists it keeps stay short.
import { activityInScope } from "../activity/activity-status";
import type { ActivityEntity } from "../activity/activity-types";
import {
  buildInsights,
  buildRecentActions,
  type RecentWorkItem,
  type WorkInsight,
} from "./build-insights";
import {
  activityThinkingLabel,
  buildCounters,
  buildFileEdits,
  buildSummary,
  currentEntity,
  isToolActivity,
  type FileEditPreview,
  type WorkCounter,
  type WorkSummary,
} from "./work-helpers";

export interface WorkTrailerState {
  status: string;
  detail?: string;
  summary: WorkSummary;
  counters: WorkCounter[];
  recentActions: RecentWorkItem[];
  insights: WorkInsight[];
  fileEdits: FileEditPreview[];
}

export interface WorkTrailerScope {
  conversationId: string | null;
  runtimeSessionId: string | null;
  locale?: string;
}

export function deriveWorkTrailerState(
  items: readonly ActivityEntity[],
  { conversationId, runtimeSessionId, locale }: WorkTrailerScope,
): WorkTrailerState {
  const scoped = activityInScope(items, conversationId, runtimeSessionId);
  const tools = scoped.filter(isToolActivity);
  const current = currentEntity(scoped);
  const counters = buildCounters(tools);
  const fileEdits = buildFileEdits(tools);
  return {
    ...activityThinkingLabel(current, locale),
    summary: buildSummary(tools),
    counters,
    recentActions: buildRecentActions(tools),
    insights: buildInsights({
      scoped,
      tools,
      current,
      edits: fileEdits,
      counters,
    }),
    fileEdits,
  };
}
