// The agent's work log as the gateway reports it step by step: each message becomes one entry
// of the chat timeline, read defensively, so an unknown stage or status falls back instead of
// breaking the timeline.
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";
import { oneOf, optionalField } from "../lib/json";

const STAGES = [
  "intent",
  "inspect",
  "decision",
  "action",
  "result",
  "verification",
  "blocked",
] as const;
const STATUSES = ["queued", "running", "completed", "failed", "skipped"] as const;
const SIDE_EFFECTS = ["none", "read", "write", "execute", "network", "git"] as const;
const APPROVAL_STATES = ["not_required", "pending", "approved", "denied"] as const;
const MAX_LISTED = 10;

export interface AgentWorklogEntry {
  /** Absent: the timeline forms one from the tool call id and stage, else a fresh one. */
  id?: string;
  stage: (typeof STAGES)[number];
  status: (typeof STATUSES)[number];
  title: string;
  summary?: string;
  toolName?: string;
  toolCallId?: string;
  decisionReason?: string;
  failureReason?: string;
  sideEffect?: (typeof SIDE_EFFECTS)[number];
  files?: string[];
  evidence?: string[];
  approvalState?: (typeof APPROVAL_STATES)[number];
  durationMs?: number;
  retrySafe?: boolean;
  origin: "desktop";
}

function texts(value: unknown): string[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const kept = value.filter((item): item is string => typeof item === "string" && item !== "");
  return kept.length === 0 ? undefined : kept.slice(0, MAX_LISTED);
}

/** The timeline entry of a work-log message; unknown words fall back to their defaults. */
export function readAgentWorklog(record: GatewayRecord): AgentWorklogEntry {
  return {
    ...optionalField("id", readOptionalString(record, "id")),
    stage: oneOf(STAGES, record.stage) ?? "action",
    status: oneOf(STATUSES, record.status) ?? "running",
    title: readOptionalString(record, "title") ?? "Working",
    ...optionalField("summary", readOptionalString(record, "summary")),
    ...optionalField("toolName", readOptionalString(record, "toolName")),
    ...optionalField("toolCallId", readOptionalString(record, "toolCallId")),
    ...optionalField("decisionReason", readOptionalString(record, "decisionReason")),
    ...optionalField("failureReason", readOptionalString(record, "failureReason")),
    ...optionalField("sideEffect", oneOf(SIDE_EFFECTS, record.sideEffect)),
    ...optionalField("files", texts(record.files)),
    ...optionalField("evidence", texts(record.evidence)),
    ...optionalField("approvalState", oneOf(APPROVAL_STATES, record.approvalState)),
    ...optionalField(
      "durationMs",
      typeof record.durationMs === "number" && Number.isFinite(record.durationMs)
        ? record.durationMs
        : null,
    ),
    ...optionalField("retrySafe", typeof record.retrySafe === "boolean" ? record.retrySafe : null),
    origin: "desktop",
  };
}

type WorklogSink = (entry: AgentWorklogEntry) => void;

let sink: WorklogSink | null = null;

/** Fills the place where work-log entries are shown (the chat timeline). Returns the undo. */
export function registerAgentWorklogSink(next: WorklogSink): () => void {
  sink = next;
  return () => {
    if (sink === next) sink = null;
  };
}

export function handleAgentWorklog({ record }: RoutedMessage): void {
  sink?.(readAgentWorklog(record));
}
