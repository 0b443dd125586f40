// Several tool runs answered in one go. Every item starts included; "Approve" approves the
// included items and denies the rest, "Reject all" denies every item whatever is included.
import { useLingui } from "@lingui/react/macro";
import { useState } from "react";
import { approvalRisk } from "../../lib/approvals/approval-risk";
import { batchDecisionMessage } from "../../lib/approvals/decision-messages";
import type { BatchApproval } from "../../stores/approval-store";
import { DecisionButtons } from "./DecisionButtons";
import { useDecisionSend } from "./use-decision-send";

const FIRST_ITEMS = 4;

export function BatchApprovalRow({ approval }: { approval: BatchApproval }) {
  const { t } = useLingui();
  const items = approval.batch;
  // Items left out of the decision; an item the gateway adds later starts included.
  const [excluded, setExcluded] = useState<ReadonlySet<string>>(new Set());
  const [expanded, setExpanded] = useState(false);
  const decision = useDecisionSend(t`Batch approval decision could not be sent`);
  const busy = decision.sending !== null;
  const included = items.filter((item) => !excluded.has(item.id));
  const count = items.length;
  const selected = included.length;
  const allSelected = selected === count;
  const several = count > 1;
  const shown = expanded ? items : items.slice(0, FIRST_ITEMS);
  const rest = count - shown.length;

  const toggle = (id: string) =>
    setExcluded((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const decide = (approve: boolean) => {
    if (busy || count === 0) return;
    const approved = new Set(approve ? included.map((item) => item.id) : []);
    void decision.send(approve ? "approved" : "rejected", batchDecisionMessage(approval, approved));
  };

  return (
    <article className="qv-approval qv-approval--batch qv-tone-rail--amber" aria-label={t`Batch`}>
      <div className="qv-approval__head">
        <span className="qv-approval__tag">{t`Batch`}</span>
        <span className="qv-approval__title">{t`${count} tools awaiting approval`}</span>
        <span className="qv-approval__state">{t`Waiting`}</span>
      </div>
      {several && (
        <div className="qv-approval__selection">
          <button
            type="button"
            className="qv-link-button"
            disabled={busy}
            onClick={() =>
              setExcluded(allSelected ? new Set(items.map((item) => item.id)) : new Set())
            }
          >
            {allSelected ? t`Select none` : t`Select all`}
          </button>
          <span>{t`· ${selected} selected`}</span>
        </div>
      )}
      <ul className="qv-approval__items">
        {shown.map((item) => {
          const risk = approvalRisk(item.toolName);
          const toolName = item.toolName;
          return (
            <li key={item.id} className="qv-approval__item">
              {several ? (
                <input
                  type="checkbox"
                  checked={!excluded.has(item.id)}
                  disabled={busy}
                  aria-label={t`Include ${toolName} in decision`}
                  onChange={() => toggle(item.id)}
                />
              ) : (
                <span className="qv-approval__dot" aria-hidden="true" />
              )}
              <code>{item.toolName}</code>
              <span className={`qv-tone--${risk.tone}`}>{risk.label}</span>
              <span> — </span>
              <span className="qv-approval__summary">{item.summary}</span>
            </li>
          );
        })}
      </ul>
      {rest > 0 && (
        <button type="button" className="qv-link-button" onClick={() => setExpanded(true)}>
          {t`+${rest} more`}
        </button>
      )}
      <DecisionButtons
        approveLabel={!several || allSelected ? t`Approve all` : t`Approve ${selected}`}
        rejectLabel={t`Reject all`}
        decision={decision}
        approveDisabled={selected === 0}
        onApprove={() => decide(true)}
        onReject={() => decide(false)}
      />
    </article>
  );
}
