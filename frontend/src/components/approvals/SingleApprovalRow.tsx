// One tool run waiting for a yes or no: what it will do in plain words, where, how risky it is,
// the technical details on request, and the two decisions.
import { useLingui } from "@lingui/react/macro";
import { useEffect, useRef, useState } from "react";
import { approvalIntent } from "../../lib/approvals/approval-intent";
import { approvalRisk } from "../../lib/approvals/approval-risk";
import { singleDecisionMessage } from "../../lib/approvals/decision-messages";
import type { SingleApproval } from "../../stores/approval-store";
import { DecisionButtons } from "./DecisionButtons";
import { GuardianRiskChip } from "./GuardianRiskChip";
import { TechnicalContext } from "./TechnicalContext";
import { useDecisionSend } from "./use-decision-send";

export function SingleApprovalRow({ approval }: { approval: SingleApproval }) {
  const { t } = useLingui();
  const risk = approvalRisk(approval.toolName);
  const intent = approvalIntent(approval);
  const [detailsOpen, setDetailsOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);
  const decision = useDecisionSend(t`Approval decision could not be sent`);
  const executes = risk.category === "execute";
  const approvedFrom = approval.approvedFromDevice ?? null;

  // A command row starts with the focus away from "Approve", so a stray Enter approves nothing.
  useEffect(() => {
    if (executes) toggle.current?.focus();
  }, [executes]);

  return (
    <article className={`qv-approval qv-tone-rail--${risk.tone}`} aria-label={intent.title}>
      <div className="qv-approval__head">
        <span className={`qv-approval__badge qv-tone-bg--${risk.tone}`} aria-hidden="true">
          !
        </span>
        <span className="qv-approval__title">{intent.title}</span>
        <span className={`qv-approval__chip qv-tone--${risk.tone}`}>{risk.label}</span>
        {approval.guardian !== undefined && <GuardianRiskChip hint={approval.guardian} />}
        <span className="qv-approval__state">
          {approval.state === "approved" && approvedFrom !== null
            ? t`Resolved elsewhere`
            : t`Waiting`}
        </span>
      </div>
      <p className="qv-approval__detail">{intent.detail}</p>
      {approvedFrom !== null && (
        <p className="qv-approval__device">{t`Approved from ${approvedFrom}`}</p>
      )}
      <div className="qv-approval__boxes">
        <div className="qv-approval__box">
          <div className="qv-approval__box-title">{t`Impact`}</div>
          <div>{risk.impact}</div>
        </div>
        <div className="qv-approval__box" title={intent.where}>
          <div className="qv-approval__box-title">{t`Where`}</div>
          <div className="qv-approval__where">{intent.where}</div>
        </div>
        <div className="qv-approval__box">
          <div className="qv-approval__box-title">{t`Advice`}</div>
          <div>{risk.advice}</div>
        </div>
      </div>
      <div className="qv-approval__technical-line">
        <span title={approval.summary}>
          {t`Technical action:`} <code>{approval.toolName}</code>
        </span>
        <button
          ref={toggle}
          type="button"
          className="qv-link-button"
          aria-expanded={detailsOpen}
          onClick={() => setDetailsOpen((open) => !open)}
        >
          {detailsOpen ? t`Hide technical details` : t`Show technical details`}
        </button>
      </div>
      {detailsOpen && (
        <TechnicalContext toolName={approval.toolName} args={approval.toolArgs} risk={risk} />
      )}
      <DecisionButtons
        approveLabel={t`Approve`}
        rejectLabel={t`Reject`}
        decision={decision}
        onApprove={() =>
          void decision.send("approved", singleDecisionMessage(approval, "approved"))
        }
        onReject={() => void decision.send("rejected", singleDecisionMessage(approval, "rejected"))}
      />
    </article>
  );
}
