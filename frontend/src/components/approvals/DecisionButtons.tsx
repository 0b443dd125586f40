// "Approve" and "Reject" of one row, locked while a decision is on its way, with the row's error.
import type { DecisionSend } from "./use-decision-send";

export function DecisionButtons({
  approveLabel,
  rejectLabel,
  decision,
  approveDisabled = false,
  onApprove,
  onReject,
}: {
  approveLabel: string;
  rejectLabel: string;
  decision: DecisionSend;
  approveDisabled?: boolean;
  onApprove: () => void;
  onReject: () => void;
}) {
  const { sending, error } = decision;
  const busy = sending !== null;
  return (
    <div className="qv-approval__actions">
      <button
        type="button"
        className="qv-button qv-button--primary"
        disabled={busy || approveDisabled}
        onClick={onApprove}
      >
        {sending === "approved" ? `${approveLabel}…` : approveLabel}
      </button>
      <button type="button" className="qv-button" disabled={busy} onClick={onReject}>
        {sending === "rejected" ? `${rejectLabel}…` : rejectLabel}
      </button>
      {error !== null && (
        <p className="qv-approval__error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
