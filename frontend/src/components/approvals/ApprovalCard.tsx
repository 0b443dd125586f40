// The open approvals of the open conversation, at the head of the chat view: each explained in
// plain words, with its decision sent to the gateway. A row goes away only when the gateway
// reports the approval decided, on this device or another.
import { useLingui } from "@lingui/react/macro";
import { useMemo } from "react";
import { pendingForView, useApprovalStore } from "../../stores/approval-store";
import { useCapability } from "../../stores/capability-store";
import { useSessionStore } from "../../stores/session-store";
import { UnavailableState } from "../frame/UnavailableState";
import { BatchApprovalRow } from "./BatchApprovalRow";
import { SingleApprovalRow } from "./SingleApprovalRow";
import "./ApprovalCard.css";

export interface ApprovalCardProps {
  /** Added to the card's own class, for the view that places it. */
  className?: string;
}

export function ApprovalCard({ className }: ApprovalCardProps) {
  const { t } = useLingui();
  const capability = useCapability("tool_approval");
  const conversationId = useSessionStore((state) => state.conversationId);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const pending = useApprovalStore((state) => state.pending);
  const shown = useMemo(
    () => pendingForView(pending, conversationId, runtimeSessionId),
    [pending, conversationId, runtimeSessionId],
  );
  const classes = `qv-approvals ${className ?? ""}`.trim();

  if (!capability.available) {
    return (
      <UnavailableState className={classes} title={t`Tool approvals`} reason={capability.reason} />
    );
  }
  if (shown.length === 0) return null;
  const count = shown.length;
  return (
    <section className={classes} aria-label={t`Pending approvals`}>
      <header className="qv-approvals__header">
        <span className="qv-approvals__title">{t`Pending approvals`}</span>
        <span className="qv-approvals__count">{count}</span>
      </header>
      {shown.map((approval) => {
        const key = `${approval.kind}:${approval.id}:${approval.targetSession ?? ""}`;
        return approval.kind === "batch" ? (
          <BatchApprovalRow key={key} approval={approval} />
        ) : (
          <SingleApprovalRow key={key} approval={approval} />
        );
      })}
    </section>
  );
}
