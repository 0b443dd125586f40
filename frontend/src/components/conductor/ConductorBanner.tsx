// The pilot display: the gateway's suggested model for the next turn with its estimated cost,
// an accept that sends the typed message, and the alternatives to pick from instead.
import { useState } from "react";
import { formatEstimateUsd } from "../../lib/conductor/money";
import type { PreflightAlternative, PreflightEstimate } from "../../stores/conductor-store";
import { GuardianRiskChip } from "../approvals/GuardianRiskChip";

export interface ConductorBannerProps {
  estimate: PreflightEstimate;
  onAccept: () => void;
  onPick: (alternative: PreflightAlternative) => void;
}

export function ConductorBanner({ estimate, onAccept, onPick }: ConductorBannerProps) {
  const [open, setOpen] = useState(false);
  const [low, high] = estimate.estimatedCostRangeUSD;
  const cost = formatEstimateUsd(estimate.estimatedCostUSD);
  const range = `($${formatEstimateUsd(low)} – $${formatEstimateUsd(high)})`;
  const confidence = Math.round(estimate.confidence * 100);
  const alternatives = estimate.alternatives;
  return (
    <section className="qv-conductor-banner" aria-label="Cost Conductor">
      <div className="qv-conductor-banner__body">
        <span className="qv-conductor__caption">Suggested</span>
        <div className="qv-conductor-banner__suggestion">
          <strong>{estimate.suggested.model}</strong>{" "}
          <span>
            · est. ${cost} {range}
          </span>
        </div>
        <div className="qv-conductor-banner__risk">
          <span>
            Risk: {estimate.riskLevel} · {confidence}% confidence
          </span>
          {estimate.guardianHint !== undefined && <GuardianRiskChip hint={estimate.guardianHint} />}
        </div>
      </div>
      <div className="qv-conductor-banner__actions">
        <button type="button" className="qv-conductor__button--primary" onClick={onAccept}>
          Approve &amp; Send
        </button>
        {alternatives.length > 0 && (
          <button
            type="button"
            className="qv-conductor__button"
            aria-expanded={open}
            onClick={() => setOpen((value) => !value)}
          >
            Use other {open ? "▴" : "▾"}
          </button>
        )}
      </div>
      {open && alternatives.length > 0 && (
        <ul className="qv-conductor-banner__alternatives">
          {alternatives.map((alternative, at) => (
            <li key={`${alternative.provider}-${alternative.model}-${String(at)}`}>
              <button
                type="button"
                className="qv-conductor-banner__alternative"
                onClick={() => {
                  setOpen(false);
                  onPick(alternative);
                }}
              >
                <span>{alternative.model}</span>
                <span className="qv-conductor-banner__delta">{alternative.delta}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
