// The pro display: the estimate as one compact chip, amber above the alert threshold.
import { formatEstimateUsd, isOverThreshold } from "../../lib/conductor/money";
import type { PreflightEstimate } from "../../stores/conductor-store";

export function ConductorEstimateChip({
  estimate,
  thresholdCents,
}: {
  estimate: PreflightEstimate;
  thresholdCents: number;
}) {
  const over = isOverThreshold(estimate.estimatedCostUSD, thresholdCents);
  return (
    <div
      className={`qv-conductor-chip${over ? " qv-conductor-chip--amber" : ""}`}
      role="status"
      aria-label="Cost Conductor estimate"
    >
      ${formatEstimateUsd(estimate.estimatedCostUSD)} · {estimate.suggested.model}
    </div>
  );
}
