// The gateway's reports of the agent's tool calls (started, completed, failed, status), turned
// into tool entries of the activity trace. The "tool_execution_*" family shares its reading
// with the tool requests this desktop runs itself.
import { optionalField } from "../../lib/json";
import {
  applyToolLifecycleStatus,
  upsertToolLifecycleActivity,
} from "../../lib/tools/tool-activity";
import { useActivityStore, type ToolActivity, type ToolStatus } from "../../stores/activity-store";
import { readConversationId, readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { readFiniteNumber } from "./readers";
import { activityUpdatePlace, mobilePreviewPlace } from "./store-places";

function asText(value: unknown): string | undefined {
  if (value === undefined || value === null) return undefined;
  return typeof value === "string" ? value : JSON.stringify(value);
}

function duration(record: GatewayRecord): number | undefined {
  return readFiniteNumber(record, "executionTime") ?? readFiniteNumber(record, "executionTimeMs");
}

/**
 * The report's own fields. A message whose body came as `data` still carries that body under
 * `data` once flattened: it is the envelope, not a result to preview.
 */
function reportFields({ record, frame }: RoutedMessage): GatewayRecord {
  if (record.payload !== undefined || record.data !== frame.data) return record;
  const own = { ...record };
  delete own.data;
  return own;
}

/** A tool entry from an "ai.stream.tool.start" report; null without a tool id or name. */
export function readStreamToolStart(record: GatewayRecord): ToolActivity | null {
  const toolId = readOptionalString(record, "toolId");
  const name = readOptionalString(record, "toolName");
  if (toolId === null || name === null) return null;
  return {
    id: `tool:${toolId}`,
    kind: "tool",
    ts: Date.now(),
    conversationId: readConversationId(record),
    targetSession: readOptionalString(record, "targetSession"),
    toolId,
    name,
    ...optionalField("argsPreview", asText(record.args)),
    status: "running",
  };
}

/** Ends the streamed tool call's entry; a tool never seen starting is not recorded. */
function completeStreamTool(record: GatewayRecord): void {
  const toolId = readOptionalString(record, "toolId");
  if (toolId === null) return;
  const failed = record.success === false;
  useActivityStore.getState().applyToolStatusUpdate({
    kind: "tool-status-update",
    toolId,
    status: failed ? "failed" : "completed",
    ...optionalField("errorMessage", failed ? readOptionalString(record, "message") : null),
    ...optionalField("diffData", record.diffData),
    ...optionalField("executionTimeMs", duration(record)),
  });
}

function applyExecution(message: RoutedMessage, status: ToolStatus): void {
  const fields = reportFields(message);
  if (status === "running") upsertToolLifecycleActivity(fields, status);
  else applyToolLifecycleStatus(fields, status);
}

const STATUS_TYPES: Record<string, ToolStatus> = {
  started: "running",
  running: "running",
  in_progress: "running",
  completed: "completed",
  failed: "failed",
  error: "failed",
};

export function handleToolProgress(message: RoutedMessage): void {
  const { type, record } = message;
  const notifyPreview = () => mobilePreviewPlace.current()?.notifyMobilePreviewOnWrite(record);
  switch (type) {
    case "ai.stream.tool.start": {
      const entity = readStreamToolStart(record);
      if (entity !== null) useActivityStore.getState().upsert(entity);
      return;
    }
    case "ai.stream.tool.complete":
      completeStreamTool(record);
      notifyPreview();
      return;
    case "tool_execution_started":
      applyExecution(message, "running");
      return;
    case "tool_execution_completed":
      applyExecution(message, record.success === false ? "failed" : "completed");
      notifyPreview();
      return;
    case "tool_execution_error":
      applyExecution(message, "failed");
      return;
    case "tool_execution_status": {
      const statusType =
        typeof record.statusType === "string" ? record.statusType.toLowerCase() : "";
      const status = Object.hasOwn(STATUS_TYPES, statusType) ? STATUS_TYPES[statusType] : undefined;
      if (status !== undefined) applyExecution(message, status);
      return;
    }
    case "ai.activity.update":
      activityUpdatePlace.current()?.applyActivityUpdate(record);
      return;
  }
}
