// What the agent reports about its own run while it answers, as the fake gateway plays it: the
// aggregated activity list ("ai.activity.update"), a streamed tool call's start and end
// ("ai.stream.tool.start" / ".complete") and a failure of the run ("agent_error").
import type { GatewayFrame } from "@quorvantel/shared";
import type { FakeGateway } from "./gateway.js";
import type { JsonObject } from "./json.js";

/** Who the report is addressed to: the conversation and, optionally, one runtime session. */
export interface ReportScope {
  conversationId?: string;
  targetSession?: string;
}

export interface ActivityItem {
  id: string;
  label: string;
  status?: "pending" | "in_progress" | "completed" | "failed" | "cancelled";
  detail?: string;
  evidence?: string;
  category?: string;
  source?: string;
}

export interface ActivityUpdate extends ReportScope {
  requestId: string;
  title?: string;
  items: ActivityItem[];
}

export interface ToolCallReport extends ReportScope {
  toolId: string;
  toolName: string;
  args?: JsonObject;
}

export interface ToolCallOutcome extends ReportScope {
  toolId: string;
  /** Absent counts as a success. */
  success?: boolean;
  message?: string;
  executionTime?: number;
  diffData?: JsonObject;
}

/** The report's fields as sent: those left unset are left out. */
function fieldsOf(report: object): JsonObject {
  return Object.fromEntries(Object.entries(report).filter(([, value]) => value !== undefined));
}

export function activityUpdateFrame(update: ActivityUpdate): GatewayFrame {
  return { type: "ai.activity.update", data: fieldsOf(update) };
}

export function toolStartFrame(report: ToolCallReport): GatewayFrame {
  return { type: "ai.stream.tool.start", data: fieldsOf(report) };
}

export function toolCompleteFrame(outcome: ToolCallOutcome): GatewayFrame {
  return { type: "ai.stream.tool.complete", data: fieldsOf(outcome) };
}

export function agentErrorFrame(error: string, scope: ReportScope = {}): GatewayFrame {
  return { type: "agent_error", data: { ...fieldsOf(scope), error } };
}

/** Sends the frames in order to every open connection, or to one. */
export function sendFrames(
  gateway: Pick<FakeGateway, "send">,
  frames: readonly GatewayFrame[],
  connection?: number,
): void {
  for (const frame of frames) gateway.send(frame, { connection });
}
