// The gateway guardian's risk verdict as a chip; its reasons open in a small pop-over. The
// reasons are the gateway's own texts and are shown as plain text.
import { useLingui } from "@lingui/react/macro";
import { useId, useState } from "react";
import type { ApprovalRiskHint } from "../../stores/approval-store";

export interface GuardianRiskChipProps {
  hint: ApprovalRiskHint;
}

export function GuardianRiskChip({ hint }: GuardianRiskChipProps) {
  const { t } = useLingui();
  const [open, setOpen] = useState(false);
  const popoverId = useId();
  if (hint.riskLevel === "low") return null;
  const label = hint.riskLevel === "high" ? t`High risk` : t`Medium risk`;
  const hasReasons = hint.riskReasons.length > 0;
  const name = hasReasons ? t`Guardian ${label} — show reasons` : t`Guardian ${label}`;
  const percent = Math.round(hint.confidence * 100);
  const source = hint.source;
  return (
    <span className="qv-guardian">
      <button
        type="button"
        className={`qv-guardian__chip qv-guardian__chip--${hint.riskLevel}`}
        aria-label={name}
        aria-expanded={hasReasons ? open : undefined}
        aria-controls={hasReasons && open ? popoverId : undefined}
        onClick={() => {
          if (hasReasons) setOpen((value) => !value);
        }}
      >
        {label}
      </button>
      {open && hasReasons && (
        <div
          id={popoverId}
          className="qv-guardian__popover"
          role="dialog"
          aria-label={t`Guardian risk reasons`}
        >
          <ul className="qv-guardian__reasons">
            {hint.riskReasons.map((reason, at) => (
              <li key={`${reason.code}-${String(at)}`}>
                <span>{reason.message}</span>
                {reason.evidence !== undefined && (
                  <code className="qv-guardian__evidence">{reason.evidence}</code>
                )}
                <span className="qv-guardian__code">{reason.code}</span>
              </li>
            ))}
          </ul>
          <p className="qv-guardian__source">{t`Source: ${source} · confidence ${percent}%`}</p>
        </div>
      )}
    </span>
  );
}
