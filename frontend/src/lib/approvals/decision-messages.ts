// The decision messages of an open approval, built the same way by the approval card and by the
// chat input's yes or no.
import {
  buildBatchApprovalDecision,
  buildToolApprovalDecision,
  type GatewayMessage,
} from "../outgoing-messages";
import type { BatchApproval, SingleApproval } from "./approval-types";

export function singleDecisionMessage(
  approval: SingleApproval,
  decision: "approved" | "rejected",
): GatewayMessage<"tool_approval_decision"> {
  const toolRunId =
    approval.toolRunId !== undefined && approval.toolRunId !== null && approval.toolRunId !== ""
      ? approval.toolRunId
      : approval.id;
  return buildToolApprovalDecision(toolRunId, decision, {
    approvalSessionId: approval.approvalSessionId,
    conversationId: approval.conversationId,
    targetSession: approval.targetSession,
  });
}

/** Every item of the batch: "approved" when its id is in `approved`, else "denied". */
export function batchDecisionMessage(
  approval: BatchApproval,
  approved: ReadonlySet<string>,
): GatewayMessage<"tool.batch.approval.decision"> {
  const decisions: Record<string, "approved" | "denied"> = Object.fromEntries(
    approval.batch.map(({ id }) => [id, approved.has(id) ? "approved" : "denied"]),
  );
  return buildBatchApprovalDecision(approval.id, decisions, {
    conversationId: approval.conversationId,
    targetSession: approval.targetSession,
  });
}
