// "Approvals" and "Approval history": the conversation's open approvals (the approval card) and
// its last decisions, whichever device made them.
import { useMemo } from "react";
import { inConversation } from "./scope";
import type { Tone } from "./tones";
import { useApprovalStore, type ResolvedApproval } from "../../stores/approval-store";
import { useSessionStore } from "../../stores/session-store";
import { ApprovalCard } from "../approvals/ApprovalCard";
import { CockpitPanel, EmptyState } from "./CockpitParts";
import { COCKPIT_ANCHORS } from "./cockpit-anchors";

const HISTORY_LIMIT = 5;

const DECISION_LABELS: Record<string, string> = {
  approved: "Approved",
  executed: "Executed",
  rejected: "Rejected",
  timeout: "Timed out",
  cancelled: "Cancelled",
  failed: "Failed",
};

export function decisionLabel(decision: string): string {
  return DECISION_LABELS[decision] ?? decision;
}

export function decisionTone(decision: string): Tone {
  if (decision === "approved" || decision === "executed") return "ready";
  if (["rejected", "timeout", "failed", "cancelled"].includes(decision)) return "error";
  return "idle";
}

function resolvedBy(record: ResolvedApproval): string {
  if (record.resolvedByDevice) return `Resolved from ${record.resolvedByDevice}`;
  if (record.executorDeviceId) return `Executed by ${record.executorDeviceId}`;
  return "Resolved through Gateway";
}

function useConversationApprovals() {
  const conversationId = useSessionStore((state) => state.conversationId);
  const pending = useApprovalStore((state) => state.pending);
  const resolved = useApprovalStore((state) => state.resolved);
  return useMemo(
    () => ({
      pending: inConversation(pending, conversationId),
      resolved: inConversation(resolved, conversationId),
    }),
    [pending, resolved, conversationId],
  );
}

export function ApprovalsPanel() {
  const { pending, resolved } = useConversationApprovals();
  const count = resolved.length;
  return (
    <CockpitPanel
      title="Approvals"
      meta={`${pending.length} pending`}
      anchor={COCKPIT_ANCHORS.approvals}
    >
      {pending.length > 0 ? (
        <ApprovalCard />
      ) : (
        <EmptyState
          title="No pending approvals"
          detail={`${count} approval decision${count === 1 ? "" : "s"} resolved in this conversation.`}
        />
      )}
    </CockpitPanel>
  );
}

export function ApprovalHistoryPanel() {
  const { resolved } = useConversationApprovals();
  const latest = resolved.slice(-HISTORY_LIMIT).reverse();
  return (
    <CockpitPanel title="Approval history" meta={`${resolved.length} resolved`}>
      {latest.length === 0 ? (
        <EmptyState
          title="No resolved approvals yet"
          detail="Gateway approval decisions from Desktop, Mobile, or VSCode will land here."
        />
      ) : (
        <ul className="qv-ops-list">
          {latest.map((record) => (
            <li key={`${record.id}:${record.resolvedAt}`} className="qv-ops-row">
              <div className="qv-ops-row__body">
                <div className="qv-ops-row__line">
                  <code className="qv-ops-row__label">{record.id}</code>
                  <span className="qv-ops-decision" data-tone={decisionTone(record.decision)}>
                    {decisionLabel(record.decision)}
                  </span>
                </div>
                <p className="qv-ops-row__detail">{resolvedBy(record)}</p>
                {record.reason !== null && record.reason !== "" && (
                  <p className="qv-ops-row__detail">{record.reason}</p>
                )}
              </div>
            </li>
          ))}
        </ul>
      )}
    </CockpitPanel>
  );
}
