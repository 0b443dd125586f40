// Tool calls in the activity trace: an entry when a call starts, its status when it ends. The
// gateway's own tool-progress messages use the same two functions.
import type { GatewayRecord } from "../gateway-record";
import { useActivityStore, type ToolActivity, type ToolStatus } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";

const RESULT_PREVIEW_CHARS = 400;

function firstText(record: GatewayRecord, keys: readonly string[]): string | undefined {
  for (const key of keys) {
    const value = record[key];
    if (typeof value === "string" && value !== "") return value;
  }
  return undefined;
}

function asText(value: unknown): string | undefined {
  if (value === undefined) return undefined;
  return typeof value === "string" ? value : JSON.stringify(value);
}

function toolIdOf(record: GatewayRecord): string | undefined {
  return firstText(record, ["toolId", "toolCallId", "requestId"]);
}

function resultPreviewOf(record: GatewayRecord): string | undefined {
  return asText(record.result ?? record.data)?.slice(0, RESULT_PREVIEW_CHARS);
}

function executionTimeOf(record: GatewayRecord): number | undefined {
  const value = record.executionTime ?? record.executionTimeMs;
  return typeof value === "number" ? value : undefined;
}

function errorOf(record: GatewayRecord, status: ToolStatus): string | undefined {
  return status === "failed" ? firstText(record, ["error", "message", "statusMessage"]) : undefined;
}

/** Records a tool call's entry in the given state; a record without id or name adds nothing. */
export function upsertToolLifecycleActivity(record: GatewayRecord, status: ToolStatus): void {
  const toolId = toolIdOf(record);
  const name = firstText(record, ["toolName", "tool", "name"]);
  if (toolId === undefined || name === undefined) return;
  const optional = {
    argsPreview: asText(record.args ?? record.arguments),
    resultPreview: resultPreviewOf(record),
    diffData: record.diffData,
    executionTimeMs: executionTimeOf(record),
    errorMessage: errorOf(record, status),
  };
  const entity: ToolActivity = {
    id: `tool:${toolId}`,
    kind: "tool",
    ts: Date.now(),
    conversationId:
      firstText(record, ["conversationId"]) ?? useSessionStore.getState().conversationId,
    targetSession: firstText(record, ["targetSession"]) ?? null,
    toolId,
    name,
    status,
    ...Object.fromEntries(Object.entries(optional).filter(([, value]) => value !== undefined)),
  };
  useActivityStore.getState().upsert(entity);
}

/** Ends a tool call's entry, or records it ended when it was never seen starting. */
export function applyToolLifecycleStatus(
  record: GatewayRecord,
  status: "completed" | "failed",
): void {
  const toolId = toolIdOf(record);
  const activity = useActivityStore.getState();
  const known = activity.items.some((item) => item.kind === "tool" && item.toolId === toolId);
  if (toolId === undefined || !known) {
    upsertToolLifecycleActivity(record, status);
    return;
  }
  const optional = {
    errorMessage: errorOf(record, status),
    resultPreview: resultPreviewOf(record),
    diffData: record.diffData,
    executionTimeMs: executionTimeOf(record),
  };
  activity.applyToolStatusUpdate({
    toolId,
    status,
    ...Object.fromEntries(Object.entries(optional).filter(([, value]) => value !== undefined)),
  });
}
