// The gateway's reports of the agent's tool calls (started, completed, failed, status), turned
// into tool entries of the activity trace. The "tool_execution_*" family shares its reading
// with the tool requests this desktop runs itself.
import {
  normalizeActivityUpdate,
  normalizeToolComplete,
  normalizeToolStart,
} from "../../lib/activity/activity-normalizers";
import { applyToolLifecycleStatus, upsertToolLifecycleActivity } from "../tools/tool-activity";
import { useActivityStore, type ToolStatus } from "../../stores/activity-store";
import type { GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { mobilePreviewPlace } from "./store-places";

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
  const activity = useActivityStore.getState();
  const notifyPreview = () => mobilePreviewPlace.current()?.notifyMobilePreviewOnWrite(record);
  switch (type) {
    case "ai.stream.tool.start": {
      const entity = normalizeToolStart(record);
      if (entity !== null) activity.upsert(entity);
      return;
    }
    case "ai.stream.tool.complete": {
      // A tool never seen starting is not recorded.
      const update = normalizeToolComplete(record);
      if (update !== null) activity.applyToolStatusUpdate(update);
      notifyPreview();
      return;
    }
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
    case "ai.activity.update": {
      const entity = normalizeActivityUpdate(record);
      if (entity !== null) activity.upsert(entity);
      return;
    }
  }
}
