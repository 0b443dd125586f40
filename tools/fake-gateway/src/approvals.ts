// The gateway's side of tool approvals: a tool request that waits for the user's yes comes with
// the approval record it waits on, and a decision the desktop sends is answered with the
// resolution the gateway records, so the desktop's waiting call runs or is refused.
import { randomUUID } from "node:crypto";
import type { GatewayFrame } from "@quorvantel/shared";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

export interface ToolApprovalOptions {
  tool: string;
  args?: JsonObject;
  conversationId: string;
  requestId?: string;
  targetSession?: string;
  summary?: string;
  /** The guardian's risk hint carried by the approval. */
  guardian?: JsonObject;
  connection?: number;
}

export interface BatchApprovalOptions {
  conversationId: string;
  items: { id: string; toolName: string; summary?: string }[];
  batchId?: string;
  targetSession?: string;
  connection?: number;
}

function scope(options: { conversationId: string; targetSession?: string | undefined }) {
  return {
    conversationId: options.conversationId,
    ...(options.targetSession === undefined ? {} : { targetSession: options.targetSession }),
  };
}

/**
 * Sends a tool request that needs approval and, right after it, the approval it waits on
 * (keyed by the request's id). Answers the request id.
 */
export function requestToolWithApproval(
  gateway: FakeGateway,
  options: ToolApprovalOptions,
): string {
  const requestId = options.requestId ?? randomUUID();
  const args = options.args ?? {};
  const sendOptions = { connection: options.connection };
  gateway.send(
    {
      type: "tool_call_request",
      data: { tool: options.tool, requestId, args, ...scope(options) },
    },
    sendOptions,
  );
  gateway.send(
    {
      type: "tool_approval_required",
      data: {
        toolRunId: requestId,
        toolName: options.tool,
        summary: options.summary ?? options.tool,
        toolArgs: args,
        ...(options.guardian === undefined ? {} : { guardian: options.guardian }),
        ...scope(options),
      },
    },
    sendOptions,
  );
  return requestId;
}

/** Opens a batch approval; answers its id. */
export function requestBatchApproval(gateway: FakeGateway, options: BatchApprovalOptions): string {
  const batchId = options.batchId ?? randomUUID();
  gateway.send(
    {
      type: "tool.batch.approval.required",
      data: { batchId, items: options.items, ...scope(options) },
    },
    { connection: options.connection },
  );
  return batchId;
}

function text(record: JsonObject, key: string): string | undefined {
  const value = record[key];
  return typeof value === "string" && value !== "" ? value : undefined;
}

function routing(data: JsonObject): JsonObject {
  const conversationId = text(data, "conversationId");
  const targetSession = text(data, "targetSession");
  return {
    ...(conversationId === undefined ? {} : { conversationId }),
    ...(targetSession === undefined ? {} : { targetSession }),
  };
}

/** The resolution the gateway records for a decision the desktop sent, or null for none. */
export function resolutionOf(frame: GatewayFrame): GatewayFrame | null {
  const data = isObject(frame.data) ? frame.data : {};
  if (frame.type === "tool_approval_decision") {
    const toolRunId = text(data, "toolRunId");
    const decision = text(data, "decision");
    if (toolRunId === undefined || (decision !== "approved" && decision !== "rejected"))
      return null;
    return { type: "tool_approval_resolved", data: { toolRunId, decision, ...routing(data) } };
  }
  if (frame.type === "tool.batch.approval.decision") {
    const batchId = text(data, "batchId");
    if (batchId === undefined || !isObject(data.decisions)) return null;
    // The batch counts as approved when the user let any of its tools run.
    const approvedAny = Object.values(data.decisions).includes("approved");
    return {
      type: "tool.batch.approval.resolved",
      data: { batchId, decision: approvedAny ? "approved" : "rejected", ...routing(data) },
    };
  }
  return null;
}

/** Answers every approval decision with its resolution, on its connection; returns the undo. */
export function installApprovalResolver(gateway: FakeGateway): () => void {
  return gateway.onFrame(({ connection, frame }) => {
    if (frame === null) return;
    const resolution = resolutionOf(frame);
    if (resolution !== null) gateway.send(resolution, { connection });
  });
}
