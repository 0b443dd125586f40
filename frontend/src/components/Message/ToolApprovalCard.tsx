// A tool call that waited for the user's yes, in the conversation: what it will do, then its
// run with the command's live output, and how it ended. While the approval strip above the
// conversation holds the call's open approval, the card stays out of the way. The card's own
// Approve and Reject answer a call the strip does not show; a decision counts once, so both
// stay locked after a click until the call moves on, or until the send has failed.
import { useLingui } from "@lingui/react/macro";
import { useState } from "react";
import { failureText } from "../../lib/failure-text";
import { useToolApprovalActions } from "../../hooks/use-tool-approval-actions";
import type { ToolApprovalItem, ToolApprovalStatus } from "../../lib/timeline-types";
import { toolDisplay } from "../../lib/tool-display/tool-display";
import { namesApproval, pendingForView, useApprovalStore } from "../../stores/approval-store";
import { useSessionStore } from "../../stores/session-store";
import { liveTail, toolApprovalTone } from "./card-rules";
import { StatusBadge } from "./StatusBadge";
import { ToolApprovalPreview } from "./ToolApprovalPreview";

type Decision = "approve" | "reject";

/** Whether the strip above the conversation shows the call's open approval. */
function useHeldByStrip(requestId: string, status: ToolApprovalStatus): boolean {
  const conversationId = useSessionStore((state) => state.conversationId);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  return useApprovalStore(
    (state) =>
      status === "pending" &&
      pendingForView(state.pending, conversationId, runtimeSessionId).some(
        (record) => record.kind === "single" && namesApproval(record, requestId),
      ),
  );
}

function DecisionRow({ msg }: { msg: ToolApprovalItem }) {
  const { t } = useLingui();
  const actions = useToolApprovalActions();
  const decided = useApprovalStore((state) =>
    state.resolved.some((record) => namesApproval(record, msg.requestId)),
  );
  // The decision sent, and the status it was sent at: locked until the status changes.
  const [sent, setSent] = useState<{ decision: Decision; at: ToolApprovalStatus } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const sending = sent?.at === msg.status ? sent.decision : null;
  const locked = sending !== null || decided;

  const decide = async (decision: Decision) => {
    if (locked) return;
    setSent({ decision, at: msg.status });
    setError(null);
    try {
      await (decision === "approve" ? actions.approve : actions.reject)(msg.requestId);
    } catch (failure) {
      const fallback = t`Approval decision could not be sent`;
      setError(failureText(failure, fallback) || fallback);
      setSent(null);
    }
  };
  return (
    <div className="qv-card-actions">
      <button
        type="button"
        className="qv-button qv-button--primary"
        disabled={locked}
        onClick={() => void decide("approve")}
      >
        {sending === "approve" ? t`Approving…` : t`Approve`}
      </button>
      <button
        type="button"
        className="qv-button"
        disabled={locked}
        onClick={() => void decide("reject")}
      >
        {sending === "reject" ? t`Rejecting…` : t`Reject`}
      </button>
      {error !== null && (
        <p className="qv-card-error-text" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

function LiveOutput({ stdout, stderr }: { stdout: string; stderr: string }) {
  const { t } = useLingui();
  return (
    <div className="qv-tool-card__live">
      <p className="qv-tool-preview__heading">{t`Live output`}</p>
      {stdout !== "" && <pre className="qv-tool-card__output">{liveTail(stdout)}</pre>}
      {stderr !== "" && (
        <pre className="qv-tool-card__output qv-tool-card__output--stderr">{liveTail(stderr)}</pre>
      )}
    </div>
  );
}

export function ToolApprovalCard({ msg }: { msg: ToolApprovalItem }) {
  const { t } = useLingui();
  const heldByStrip = useHeldByStrip(msg.requestId, msg.status);
  if (heldByStrip) return null;
  const display = toolDisplay(msg.tool, msg.args, msg.status, msg.error);
  const tone = toolApprovalTone(msg.status);
  const stdout = msg.liveStdout ?? "";
  const stderr = msg.liveStderr ?? "";
  const error = msg.error ?? "";
  return (
    <div className="qv-message qv-message--assistant">
      <section className={`qv-card qv-tool-card qv-tone--${tone}`} aria-label={t`Tool approval`}>
        <header className="qv-card-header">
          <span className="qv-card-label">{t`Tool approval`}</span>
          <span className="qv-card-title" title={display.title}>
            {display.title}
          </span>
          {display.detail !== undefined && display.detail !== "" && (
            <span className="qv-tool-card__detail" title={display.detail}>
              {display.detail}
            </span>
          )}
          <StatusBadge status={msg.status} tone={tone} />
        </header>
        {msg.previewLoading ? (
          <p className="qv-card-empty">{t`Loading preview…`}</p>
        ) : (
          msg.preview !== undefined && <ToolApprovalPreview preview={msg.preview} />
        )}
        {msg.status === "executing" && (stdout !== "" || stderr !== "") && (
          <LiveOutput stdout={stdout} stderr={stderr} />
        )}
        {msg.status === "failed" && error !== "" && (
          <p className="qv-card-error-box" role="alert">
            {error}
          </p>
        )}
        {msg.status === "rejected" && error !== "" && <p className="qv-card-error-text">{error}</p>}
        {msg.status === "pending" && <DecisionRow msg={msg} />}
      </section>
    </div>
  );
}
