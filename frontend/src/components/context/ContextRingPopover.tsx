import type { ContextUsage } from "../../stores/context-usage-store";
import {
  formatCharCount,
  formatPercent,
  formatTokenCount,
  SEGMENT_LABELS,
  SEGMENT_ORDER,
} from "./context-ring-arcs";

function policyLine(policy: ContextUsage["policy"]): string | null {
  if (policy?.totalChars === undefined || policy.totalChars === 0) return null;
  let line = formatCharCount(policy.totalChars);
  if (policy.maxRequestChars !== undefined) line += ` / ${formatCharCount(policy.maxRequestChars)}`;
  if (policy.compactionApplied === true) line += " · compacted";
  return line;
}

/** The breakdown of a context report, with a way to start afresh. */
export function ContextRingPopover({
  usage,
  onNewChat,
  onClose,
}: {
  usage: ContextUsage;
  onNewChat: () => void;
  onClose: () => void;
}) {
  const policy = policyLine(usage.policy);
  const dropped = usage.policy?.droppedSections ?? [];
  return (
    <div className="qv-context-popover" role="dialog" aria-label="Context window breakdown">
      <div className="qv-context-popover__header">
        <span>Context window</span>
        <button
          type="button"
          className="qv-context-popover__close"
          aria-label="Close"
          onClick={onClose}
        >
          ×
        </button>
      </div>
      <p className="qv-context-popover__line">
        {formatTokenCount(usage.usedTokens)} / {formatTokenCount(usage.budgetTokens)} ·{" "}
        {formatPercent(usage.percent)}% · {usage.model}
      </p>
      {policy !== null && <p className="qv-context-popover__line">{policy}</p>}
      <ul className="qv-context-popover__rows">
        {SEGMENT_ORDER.map((key) => (
          <li key={key}>
            <span>{SEGMENT_LABELS[key]}</span>
            <span>{formatTokenCount(usage.segments[key])}</span>
          </li>
        ))}
      </ul>
      {dropped.length > 0 && (
        <p className="qv-context-popover__line">Omitted: {dropped.join(", ")}</p>
      )}
      <button
        type="button"
        className="qv-context-popover__new"
        onClick={() => {
          onNewChat();
          onClose();
        }}
      >
        Start a new chat
      </button>
    </div>
  );
}
