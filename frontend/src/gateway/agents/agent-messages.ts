// The gateway's agent messages, by type: work-unit records and timeline events, cloud-agent and
// background-agent events, the replies to the agent requests, and the agent errors.
import { isObject } from "../../lib/json";
import { useAgentStore, type AgentStatus } from "../../stores/agent-store";
import { readOptionalString as text, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { reportGatewayError } from "../report";
import { handleAgentReply } from "./agent-replies";
import { readModeWord, readTimelineItem } from "./agent-records";
import {
  applyProgressEvent,
  applyStatusEvent,
  upsertAgentEvent,
  upsertAgentRecord,
} from "./agent-updates";

export const AGENT_ERROR_FALLBACK = "Background agent error";

const BACKGROUND_STATUS_EVENTS: Readonly<Record<string, AgentStatus>> = {
  "background.agent.approval.required": "approval_required",
  "background.agent.paused": "paused",
  "background.agent.resumed": "running",
  "background.agent.completed": "completed",
  "background.agent.cancelled": "cancelled",
};

function appendWorkUnitTimeline(record: GatewayRecord, frame: GatewayRecord): void {
  const workUnitId = text(record, "workUnitId");
  const event = isObject(record.event)
    ? record.event
    : isObject(frame.data) && isObject(frame.data.event)
      ? frame.data.event
      : null;
  if (workUnitId === null || event === null) return;
  const store = useAgentStore.getState();
  const agent = store.agents.find(
    (entry) => entry.id === workUnitId || entry.workUnitId === workUnitId,
  );
  // An event without an id of its own is placed after the items already there.
  const item = readTimelineItem(event, agent?.timeline?.length ?? 0);
  if (item !== null) store.appendTimeline(workUnitId, item);
}

function failureText(record: GatewayRecord): { errorMessage?: string } {
  const message = text(record, "message");
  return message === null ? {} : { errorMessage: message };
}

function reportAgentError(type: string, record: GatewayRecord): void {
  const error = isObject(record.error) ? record.error : {};
  const message = text(error, "message") ?? text(record, "message") ?? AGENT_ERROR_FALLBACK;
  applyStatusEvent(record, "failed", {
    errorMessage: message,
    source: type === "cloud_agent_error" ? "cloud" : "background",
  });
  reportGatewayError(message);
}

export function handleAgentMessage({ type, record, frame }: RoutedMessage): void {
  switch (type) {
    case "agent.workunit.created":
    case "agent.workunit.updated":
      upsertAgentRecord(record, readModeWord(record) === "cloud_sandbox" ? "cloud" : "background");
      return;
    case "agent.workunit.timeline.appended":
      appendWorkUnitTimeline(record, frame);
      return;
    case "cloud.agent.spawned":
      upsertAgentEvent(record, "cloud", "spawned");
      return;
    case "cloud.agent.progress":
      applyProgressEvent(record, "cloud");
      return;
    case "cloud.agent.completed":
      applyStatusEvent(record, "completed", { source: "cloud" });
      return;
    case "cloud.agent.cancelled":
      applyStatusEvent(record, "cancelled", { source: "cloud" });
      return;
    case "cloud.agent.failed":
      applyStatusEvent(record, "failed", { source: "cloud", ...failureText(record) });
      return;
    case "background.agent.plan.ready":
      upsertAgentEvent(record, "background", "approval_required");
      return;
    case "background.agent.progress":
      applyProgressEvent(record);
      return;
    case "background.agent.failed":
      applyStatusEvent(record, "failed", failureText(record));
      return;
    case "cloud_agent_response":
    case "background_agent_response":
      handleAgentReply(type, record);
      return;
    case "background_agent_error":
    case "cloud_agent_error":
      reportAgentError(type, record);
      return;
  }
  const status = BACKGROUND_STATUS_EVENTS[type];
  if (status !== undefined) applyStatusEvent(record, status);
}
