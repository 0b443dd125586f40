// The four ways an agent message writes the agent store: a full record (work-unit messages and
// list or single replies), an event that announces an agent, a status event and a progress
// event. Each message sets the status it names; no transition is refused.
import { hydrateAgentWorkspaceState } from "./agent-operations-hydration";
import { optionalField } from "../../lib/json";
import {
  useAgentStore,
  type AgentEntry,
  type AgentSource,
  type AgentStatus,
} from "../../stores/agent-store";
import { readOptionalString as text, type GatewayRecord } from "../gateway-record";
import {
  isFiniteNumber,
  normalizeAgentStatus,
  normalizeProgress,
  readArtifacts,
  readDetail,
  readExecutionMode,
  readLogs,
  readPendingApproval,
  readReviewBundle,
} from "./agent-records";

/** The conversation and runtime session a reply was sent for. */
export interface ReplyRouting {
  conversationId: string | null;
  targetSession: string | null;
}

export function replyRouting(record: GatewayRecord): ReplyRouting {
  return {
    conversationId: text(record, "conversationId"),
    targetSession: text(record, "targetSession"),
  };
}

function count(list: unknown[] | undefined, given: unknown): number | undefined {
  if (list !== undefined) return list.length;
  return isFiniteNumber(given) ? given : undefined;
}

/** Logs, artifacts, their counts and the review bundle, each present only when carried. */
function carriedLists(record: GatewayRecord): Partial<AgentEntry> {
  const logs = readLogs(record.logs);
  const artifacts = readArtifacts(record.artifacts);
  return {
    ...optionalField("logsCount", count(logs, record.logsCount)),
    ...optionalField("artifactsCount", count(artifacts, record.artifactsCount)),
    ...optionalField("logs", logs),
    ...optionalField("artifacts", artifacts),
    ...optionalField("reviewBundle", readReviewBundle(record.reviewBundle)),
  };
}

/** The carried lists with every key present, so a full write clears what the message lacks. */
function everyList(record: GatewayRecord): Partial<AgentEntry> {
  const lists = carriedLists(record);
  return {
    logsCount: lists.logsCount,
    artifactsCount: lists.artifactsCount,
    logs: lists.logs,
    artifacts: lists.artifacts,
    reviewBundle: lists.reviewBundle,
  };
}

/**
 * A full agent record: every field is written, so one the record lacks is cleared. Starts the
 * work unit's worktree and checkpoint fetch.
 */
export function upsertAgentRecord(
  record: GatewayRecord,
  source: AgentSource,
  routing?: ReplyRouting,
): void {
  const id = text(record, "id") ?? text(record, "agentId");
  if (id === null) return;
  const title = text(record, "task") ?? text(record, "title") ?? id;
  const workUnitId = text(record, "workUnitId");
  const failed = record.status === "failed";
  useAgentStore.getState().upsert({
    id,
    source,
    title,
    status: normalizeAgentStatus(record.status),
    progress: normalizeProgress(record.progress),
    workUnitId,
    conversationId: routing?.conversationId ?? text(record, "conversationId"),
    targetSession: routing?.targetSession ?? text(record, "targetSession"),
    executionMode: readExecutionMode(record, source),
    ownerSurface: text(record, "ownerSurface"),
    runtime: text(record, "runtime"),
    workspaceId: text(record, "workspaceId"),
    branchName: text(record, "branchName"),
    detail: readDetail(record),
    ...everyList(record),
    errorMessage: failed
      ? (text(record, "message") ?? text(record, "currentStep") ?? undefined)
      : undefined,
    pendingApproval: readPendingApproval(record),
  });
  if (workUnitId !== null) void hydrateAgentWorkspaceState(workUnitId);
}

/** An agent announced by an event, everything taken from the message. */
export function upsertAgentEvent(
  record: GatewayRecord,
  source: AgentSource,
  status: AgentStatus,
  errorMessage?: string,
): void {
  const id = text(record, "agentId");
  if (id === null) return;
  useAgentStore.getState().upsert({
    id,
    source,
    title: text(record, "title") ?? id,
    status,
    progress: normalizeProgress(record.progress),
    workUnitId: text(record, "workUnitId"),
    conversationId: text(record, "conversationId"),
    targetSession: text(record, "targetSession"),
    executionMode: readExecutionMode(record, source),
    workspaceId: text(record, "workspaceId"),
    detail: readDetail(record),
    ...everyList(record),
    errorMessage,
    pendingApproval: readPendingApproval(record),
  });
}

/** What an event changes on a known agent beside its status, progress and approval. */
function eventChanges(record: GatewayRecord, agent: AgentEntry): Partial<AgentEntry> {
  const progress = record.progress;
  return {
    ...optionalField("title", text(record, "title")),
    ...optionalField("workUnitId", text(record, "workUnitId")),
    ...optionalField("conversationId", text(record, "conversationId")),
    ...optionalField("targetSession", text(record, "targetSession")),
    ...optionalField("workspaceId", text(record, "workspaceId")),
    ...optionalField("detail", readDetail(record)),
    ...(isFiniteNumber(progress) ? { progress: normalizeProgress(progress) } : {}),
    executionMode: readExecutionMode(record, agent.source),
    ...carriedLists(record),
  };
}

function knownAgent(id: string): AgentEntry | undefined {
  return useAgentStore.getState().agents.find((agent) => agent.id === id);
}

/**
 * Sets the status an event names. An unknown agent is created only when the event names its
 * source. The error text replaces the old one only when given.
 */
export function applyStatusEvent(
  record: GatewayRecord,
  status: AgentStatus,
  options: { errorMessage?: string; source?: AgentSource } = {},
): void {
  const id = text(record, "agentId");
  if (id === null) return;
  const agent = knownAgent(id);
  if (agent === undefined) {
    if (options.source !== undefined) {
      upsertAgentEvent(record, options.source, status, options.errorMessage);
    }
    return;
  }
  useAgentStore.getState().upsert({
    ...agent,
    ...eventChanges(record, agent),
    status,
    ...optionalField("errorMessage", options.errorMessage),
    pendingApproval:
      status === "approval_required"
        ? (readPendingApproval(record) ?? agent.pendingApproval)
        : undefined,
  });
}

/**
 * Moves an agent's progress; a spawned agent is then running. The message text becomes the
 * detail, never the error line: a progress report is not a failure.
 */
export function applyProgressEvent(record: GatewayRecord, source?: AgentSource): void {
  const id = text(record, "agentId");
  if (id === null) return;
  const agent = knownAgent(id);
  if (agent === undefined) {
    if (source !== undefined) upsertAgentEvent(record, source, "running");
    return;
  }
  const status = agent.status === "spawned" ? "running" : agent.status;
  useAgentStore.getState().upsert({
    ...agent,
    ...eventChanges(record, agent),
    status,
    progress: normalizeProgress(record.progress),
    pendingApproval:
      readPendingApproval(record) ??
      (status === "approval_required" ? agent.pendingApproval : undefined),
  });
}
