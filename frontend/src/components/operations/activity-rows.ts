// The cockpit's "Recent activity" rows: one line per activity record of the conversation.
import type { ActivityEntity } from "../../lib/activity/activity-types";
import { parseToolArgsPreview, toolDisplay } from "../../lib/tool-display/tool-display";
import type { Tone } from "./tones";

export const RECENT_ACTIVITY_LIMIT = 8;

export interface ActivityRow {
  id: string;
  label: string;
  detail?: string;
  tone: Tone;
  /** Local time of day; empty when the time stamp cannot be formatted. */
  time: string;
}

/** The conversation's records, newest first, at most eight. */
export function recentActivity(
  items: readonly ActivityEntity[],
  conversationId: string | null,
): ActivityEntity[] {
  return items
    .filter((item) => item.conversationId === conversationId)
    .sort((a, b) => b.ts - a.ts)
    .slice(0, RECENT_ACTIVITY_LIMIT);
}

export function timeOfDay(ts: number): string {
  const date = new Date(ts);
  return Number.isNaN(date.getTime()) ? "" : date.toLocaleTimeString();
}

/** The first of the texts that is not empty. */
function firstText(...texts: (string | undefined)[]): string | undefined {
  return texts.find((text) => text !== undefined && text !== "");
}

type RowText = Omit<ActivityRow, "id" | "time">;

function rowText(entity: ActivityEntity): RowText {
  switch (entity.kind) {
    case "plan": {
      const { plan } = entity;
      const title = firstText(plan.title);
      return {
        label: title !== undefined ? `Plan · ${title}` : `Plan ${plan.id}`,
        detail: `${plan.steps.length} steps · ${plan.status}`,
        tone:
          plan.status === "failed"
            ? "error"
            : plan.status === "completed"
              ? "ready"
              : plan.status === "in_progress"
                ? "wait"
                : "idle",
      };
    }
    case "cascade-step":
      return {
        label: `Cascade step · ${entity.stepName}`,
        detail: firstText(entity.errorMessage, entity.tool) ?? entity.status,
        tone:
          entity.status === "failed" || entity.status === "rejected"
            ? "error"
            : entity.status === "running" || entity.status === "waiting_approval"
              ? "wait"
              : "ready",
      };
    case "cascade-flow":
      return {
        label: `Cascade flow · ${entity.flowId}`,
        detail: entity.status,
        tone: entity.status === "failed" || entity.status === "cancelled" ? "error" : "ready",
      };
    case "tool": {
      const display = toolDisplay(
        entity.name,
        parseToolArgsPreview(entity.argsPreview),
        entity.status,
      );
      return {
        label: display.title,
        detail: firstText(entity.errorMessage, display.detail) ?? entity.status,
        tone: entity.status === "failed" ? "error" : entity.status === "running" ? "wait" : "ready",
      };
    }
    case "activity-update": {
      const count = entity.items.length;
      return {
        label: `Activity · ${firstText(entity.title) ?? entity.requestId}`,
        detail: `${count} ${count === 1 ? "item" : "items"}`,
        tone: "idle",
      };
    }
  }
}

export function activityRow(entity: ActivityEntity): ActivityRow {
  return { id: entity.id, time: timeOfDay(entity.ts), ...rowText(entity) };
}
