// The gateway's reports of the agent's tool calls (started, completed, failed, status), turned
// into tool entries of the activity trace.
import { useSessionStore } from "../../stores/session-store";
import { readConversationId, readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { readFiniteNumber } from "./readers";
import { activityPlace, mobilePreviewPlace } from "./store-places";

export type ToolStatus = "running" | "completed" | "failed";

export interface ToolActivity {
  /** "tool:" + tool id. */
  id: string;
  kind: "tool";
  ts: number;
  conversationId: string | null;
  targetSession: string | null;
  toolId: string;
  name: string;
  /** The arguments as text (JSON text when they were not a text). */
  argsPreview?: string;
  resultPreview?: string;
  diffData?: unknown;
  executionTimeMs?: number;
  status: ToolStatus;
  errorMessage?: string;
}

export interface ToolStatusUpdate {
  toolId: string;
  status: ToolStatus;
  errorMessage?: string;
  resultPreview?: string;
  diffData?: unknown;
  executionTimeMs?: number;
}

const RESULT_PREVIEW_LIMIT = 400;

export function toolActivityId(toolId: string): string {
  return `tool:${toolId}`;
}

function asText(value: unknown): string | undefined {
  if (value === undefined || value === null) return undefined;
  return typeof value === "string" ? value : JSON.stringify(value);
}

function firstText(record: GatewayRecord, keys: readonly string[]): string | null {
  for (const key of keys) {
    const value = readOptionalString(record, key);
    if (value !== null) return value;
  }
  return null;
}

function duration(record: GatewayRecord): number | undefined {
  return readFiniteNumber(record, "executionTime") ?? readFiniteNumber(record, "executionTimeMs");
}

/**
 * The result of a tool report, cut for a preview. A message whose body came as `data` carries
 * that body under `data` too once flattened; it is the envelope, not a result.
 */
function resultPreview(message: RoutedMessage): string | undefined {
  const { record, frame } = message;
  const envelope = record.data === frame.data && record.payload === undefined;
  const value = record.result ?? (envelope ? undefined : record.data);
  return asText(value)?.slice(0, RESULT_PREVIEW_LIMIT);
}

function optional<K extends string, V>(key: K, value: V | undefined): Partial<Record<K, V>> {
  return value === undefined ? {} : ({ [key]: value } as Record<K, V>);
}

/** A tool entry from an "ai.stream.tool.start" report; null without a tool id or name. */
export function readStreamToolStart(record: GatewayRecord): ToolActivity | null {
  const toolId = readOptionalString(record, "toolId");
  const name = readOptionalString(record, "toolName");
  if (toolId === null || name === null) return null;
  return {
    id: toolActivityId(toolId),
    kind: "tool",
    ts: Date.now(),
    conversationId: readConversationId(record),
    targetSession: readOptionalString(record, "targetSession"),
    toolId,
    name,
    ...optional("argsPreview", asText(record.args)),
    status: "running",
  };
}

/** A tool entry from a "tool_execution_*" report with the given status. */
export function readToolExecution(message: RoutedMessage, status: ToolStatus): ToolActivity | null {
  const { record } = message;
  const toolId = firstText(record, ["toolId", "toolCallId", "requestId"]);
  const name = firstText(record, ["toolName", "tool", "name"]);
  if (toolId === null || name === null) return null;
  return {
    id: toolActivityId(toolId),
    kind: "tool",
    ts: Date.now(),
    conversationId: readConversationId(record) ?? useSessionStore.getState().conversationId,
    targetSession: readOptionalString(record, "targetSession"),
    toolId,
    name,
    ...optional("argsPreview", asText(record.args ?? record.arguments)),
    ...optional("resultPreview", resultPreview(message)),
    ...optional("diffData", record.diffData),
    ...optional("executionTimeMs", duration(record)),
    status,
    ...optional("errorMessage", status === "failed" ? failureText(record) : undefined),
  };
}

function failureText(record: GatewayRecord): string | undefined {
  return firstText(record, ["error", "message", "statusMessage"]) ?? undefined;
}

/** The update a "tool_execution_*" report makes to an existing entry. */
function executionUpdate(
  message: RoutedMessage,
  toolId: string,
  status: ToolStatus,
): ToolStatusUpdate {
  const { record } = message;
  return {
    toolId,
    status,
    ...optional("errorMessage", status === "failed" ? failureText(record) : undefined),
    ...optional("resultPreview", resultPreview(message)),
    ...optional("diffData", record.diffData),
    ...optional("executionTimeMs", duration(record)),
  };
}

function handleStreamToolComplete({ record }: RoutedMessage): void {
  const toolId = readOptionalString(record, "toolId");
  if (toolId !== null) {
    const failed = record.success === false;
    activityPlace.current()?.applyToolStatusUpdate({
      toolId,
      status: failed ? "failed" : "completed",
      ...optional(
        "errorMessage",
        failed ? (readOptionalString(record, "message") ?? undefined) : undefined,
      ),
      ...optional("diffData", record.diffData),
      ...optional("executionTimeMs", duration(record)),
    });
  }
  mobilePreviewPlace.current()?.notifyMobilePreviewOnWrite(record);
}

/** A started report creates or replaces the entry; a finishing one updates it, or creates it finished. */
function applyExecution(message: RoutedMessage, status: ToolStatus): void {
  const activity = activityPlace.current();
  const entity = readToolExecution(message, status);
  if (activity === null || entity === null) return;
  if (status === "running" || !activity.hasTool(entity.toolId)) activity.upsert(entity);
  else activity.applyToolStatusUpdate(executionUpdate(message, entity.toolId, status));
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
  switch (type) {
    case "ai.stream.tool.start": {
      const entity = readStreamToolStart(record);
      if (entity !== null) activityPlace.current()?.upsert(entity);
      return;
    }
    case "ai.stream.tool.complete":
      handleStreamToolComplete(message);
      return;
    case "tool_execution_started":
      applyExecution(message, "running");
      return;
    case "tool_execution_completed":
      applyExecution(message, record.success === false ? "failed" : "completed");
      mobilePreviewPlace.current()?.notifyMobilePreviewOnWrite(record);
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
      activityPlace.current()?.applyActivityUpdate(record);
      return;
  }
}
