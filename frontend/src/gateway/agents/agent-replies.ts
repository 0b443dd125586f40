// The gateway's answers to the agent requests (`background_agent_response`,
// `cloud_agent_response`), read by their inner type: agent lists, one agent's state, its logs,
// artifacts and timeline, and its work unit's worktree and checkpoints.
import { hydrateKnownAgentWorkspaceState } from "./agent-operations-hydration";
import { isObject } from "../../lib/json";
import {
  useAgentStore,
  type AgentSource,
  type AgentStatus,
  type AgentWorkspaceCheckpointEntry,
} from "../../stores/agent-store";
import { readOptionalString as text, type GatewayRecord } from "../gateway-record";
import {
  readArtifacts,
  readCheckpoint,
  readLogs,
  readTimelineItems,
  readWorktree,
} from "./agent-records";
import { applyStatusEvent, replyRouting, upsertAgentRecord } from "./agent-updates";

function listReply(record: GatewayRecord, source: AgentSource): void {
  if (!Array.isArray(record.agents)) return;
  const routing = replyRouting(record);
  for (const agent of record.agents as unknown[]) {
    if (isObject(agent)) upsertAgentRecord(agent, source, routing);
  }
  hydrateKnownAgentWorkspaceState();
}

/** The reply's own agent record when it carries one, else the status its type stands for. */
function singleReply(record: GatewayRecord, source: AgentSource, otherwise: AgentStatus): void {
  const agent = isObject(record.status)
    ? record.status
    : isObject(record.session)
      ? record.session
      : null;
  if (agent === null) applyStatusEvent(record, otherwise, { source });
  else upsertAgentRecord(agent, source, replyRouting(record));
}

function agentOf(record: GatewayRecord): string | null {
  return text(record, "agentId") ?? text(record, "sessionId");
}

function listsReply(record: GatewayRecord, type: string): void {
  const id = agentOf(record);
  if (id === null) return;
  const store = useAgentStore.getState();
  if (type === "background_agent_logs") {
    const logs = readLogs(record.logs);
    if (logs !== undefined) store.setLogs(id, logs);
  } else if (type === "background_agent_artifacts") {
    const artifacts = readArtifacts(record.artifacts);
    if (artifacts !== undefined) store.setArtifacts(id, artifacts);
  } else {
    const timeline = readTimelineItems(
      Array.isArray(record.timeline) ? record.timeline : record.items,
    );
    if (timeline !== undefined) store.setTimeline(id, timeline);
  }
}

function newestFirst(a: AgentWorkspaceCheckpointEntry, b: AgentWorkspaceCheckpointEntry): number {
  return (b.createdAt ?? 0) - (a.createdAt ?? 0);
}

/** A worktree or checkpoint of a work unit; a checkpoint merges into the agent's list. */
function workspaceReply(record: GatewayRecord): void {
  const worktree = readWorktree(record.worktree);
  const checkpoint = readCheckpoint(record.checkpoint);
  if (worktree === null && checkpoint === null) return;
  const workUnitId =
    text(record, "workUnitId") ?? worktree?.workUnitId ?? checkpoint?.workUnitId ?? null;
  if (workUnitId === null) return;
  const store = useAgentStore.getState();
  let checkpoints: AgentWorkspaceCheckpointEntry[] | undefined;
  if (checkpoint !== null) {
    const agent = store.agents.find(
      (entry) => entry.id === workUnitId || entry.workUnitId === workUnitId,
    );
    const known = agent?.checkpoints ?? [];
    const index = known.findIndex((item) => item.id === checkpoint.id);
    checkpoints =
      index === -1
        ? [checkpoint, ...known]
        : known.map((item, at) => (at === index ? { ...item, ...checkpoint } : item));
    checkpoints.sort(newestFirst);
  }
  store.setWorkspaceState(workUnitId, {
    ...(worktree === null ? {} : { worktree }),
    ...(checkpoints === undefined ? {} : { checkpoints }),
  });
}

/** What a `background_agent_response` of an acknowledging type stands for without a record. */
const SINGLE_REPLIES: Readonly<Record<string, { status: AgentStatus; source?: AgentSource }>> = {
  background_agent_status: { status: "running" },
  cloud_agent_status: { status: "running", source: "cloud" },
  background_agent_paused: { status: "paused" },
  background_agent_resumed: { status: "running" },
  background_agent_plan_approved: { status: "running" },
  background_agent_tool_approved: { status: "running" },
  background_agent_cancelled: { status: "cancelled" },
  background_agent_plan_rejected: { status: "cancelled" },
  background_agent_accepted: { status: "completed" },
  background_agent_reverted: { status: "completed" },
};

const LIST_TYPES = new Set([
  "background_agent_logs",
  "background_agent_artifacts",
  "background_agent_timeline",
]);

const WORKSPACE_TYPES = new Set([
  "background_agent_worktree",
  "background_agent_checkpoint",
  "background_agent_checkpoint_restore_preview",
  "background_agent_checkpoint_restore_apply",
]);

function backgroundReply(record: GatewayRecord): void {
  const inner = text(record, "type") ?? "";
  if (inner === "background_agent_list") listReply(record, "background");
  else if (inner === "cloud_agent_list") listReply(record, "cloud");
  else if (LIST_TYPES.has(inner)) listsReply(record, inner);
  else if (WORKSPACE_TYPES.has(inner)) workspaceReply(record);
  else {
    const single = Object.hasOwn(SINGLE_REPLIES, inner) ? SINGLE_REPLIES[inner] : undefined;
    if (single !== undefined) singleReply(record, single.source ?? "background", single.status);
  }
}

function cloudReply(record: GatewayRecord): void {
  const inner = text(record, "type");
  if (inner === "cloud_agent_list") listReply(record, "cloud");
  else if (inner === "cloud_agent_status") singleReply(record, "cloud", "running");
}

export function handleAgentReply(type: string, record: GatewayRecord): void {
  if (type === "cloud_agent_response") cloudReply(record);
  else backgroundReply(record);
}
