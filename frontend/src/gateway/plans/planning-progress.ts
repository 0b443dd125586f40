// While plan mode prepares its answer the feed shows a "Planning" entry and the chat a notice,
// one of each per request; the final thinking message completes the entry and removes the
// notice.
import { useActivityStore } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { readConversationId, readOptionalString, type GatewayRecord } from "../gateway-record";

export const PLANNING_TEXT = "Plan mode is preparing a structured response.";
export const PLANNING_DONE = "Plan response received";

function firstKey(record: GatewayRecord, keys: readonly string[]): string {
  for (const key of keys) {
    const value = readOptionalString(record, key);
    if (value !== null) return value;
  }
  return "active";
}

const entryKey = (record: GatewayRecord) =>
  firstKey(record, ["requestId", "messageId", "conversationId"]);
const noticeId = (record: GatewayRecord) =>
  `plan-thinking:${firstKey(record, ["requestId", "id", "conversationId"])}`;

function upsertPlanningEntry(
  record: GatewayRecord,
  label: string,
  status: "in_progress" | "completed",
): void {
  const key = entryKey(record);
  useActivityStore.getState().upsert({
    id: `activity:plan-thinking:${key}`,
    kind: "activity-update",
    ts: Date.now(),
    conversationId: readConversationId(record) ?? useSessionStore.getState().conversationId,
    targetSession: readOptionalString(record, "targetSession"),
    requestId: `plan-thinking:${key}`,
    title: "Planning",
    items: [{ id: "thinking", label, status }],
  });
}

/** `ai.plan.started`: the entry with the default text (the message's own text is not used). */
export function startPlanning(record: GatewayRecord): void {
  upsertPlanningEntry(record, PLANNING_TEXT, "in_progress");
}

/** `ai.plan.thinking`: the latest text, or the end of planning when `done` is true. */
export function notePlanningProgress(record: GatewayRecord): void {
  const timeline = useTimelineStore.getState();
  if (record.done === true) {
    timeline.removeItem(noticeId(record));
    upsertPlanningEntry(record, PLANNING_DONE, "completed");
    return;
  }
  const text = readOptionalString(record, "message") ?? PLANNING_TEXT;
  upsertPlanningEntry(record, text, "in_progress");
  timeline.appendSystemNotice({ id: noticeId(record), variant: "info", text });
}
