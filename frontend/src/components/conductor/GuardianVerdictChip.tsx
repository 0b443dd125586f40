// The guardian's latest verdict on a tool call, as a small status chip above the input.
import type { GuardianVerdictSnapshot } from "../../stores/conductor-store";

const MARKS = { high: "●", medium: "◐", low: "○" } as const;

export function GuardianVerdictChip({ verdict }: { verdict: GuardianVerdictSnapshot }) {
  const { riskLevel, toolName, source } = verdict;
  return (
    <div
      className={`qv-conductor-verdict qv-conductor-verdict--${riskLevel}`}
      role="status"
      aria-label={`Guardian risk: ${riskLevel} on ${toolName}`}
    >
      <span aria-hidden="true">{MARKS[riskLevel]}</span>
      <span className="qv-conductor-verdict__level">{riskLevel.toUpperCase()}</span>
      <span aria-hidden="true">·</span>
      <span className="qv-conductor-verdict__tool">{toolName}</span>
      <span className="qv-conductor-verdict__source" title="verdict source">
        ({source})
      </span>
    </div>
  );
}
