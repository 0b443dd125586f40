// A multi-step run of the agent, in the conversation: its steps as they go, a decision on a
// step that waits for approval, a recovery for a failed step while the flow waits for one, and
// the flow's own refresh and cancel while it is alive. One step can be selected at a time.
import { useLingui } from "@lingui/react/macro";
import { useState, type KeyboardEvent } from "react";
import { useRuntimeActions } from "../../hooks/use-runtime-actions";
import type { CascadeFlowItem, CascadeFlowStatus, CascadeStep } from "../../lib/timeline-types";
import {
  cascadeStepActions,
  cascadeStepDot,
  cascadeTone,
  flowActionsShown,
  type StepAction,
} from "./card-rules";
import { StatusBadge, StepDot } from "./StatusBadge";
import { useCardAction } from "./use-card-action";

type FlowAction = "refresh" | "cancel";

const nonEmpty = (text: string | undefined) => (text === "" ? undefined : text);

function StepButtons({
  flowId,
  flowStatus,
  step,
}: {
  flowId: string;
  flowStatus: CascadeFlowStatus;
  step: CascadeStep;
}) {
  const { t } = useLingui();
  const actions = useRuntimeActions();
  const { running, run } = useCardAction<StepAction>();
  const offered = cascadeStepActions(step, flowStatus);
  if (offered.length === 0) return null;
  const labels: Record<StepAction, [string, string]> = {
    approve: [t`Approve step`, t`Approving…`],
    reject: [t`Reject`, t`Rejecting…`],
    retry: [t`Retry`, t`Retrying…`],
    skip: [t`Skip step`, t`Skipping…`],
    abort: [t`Abort flow`, t`Aborting…`],
  };
  const calls: Record<StepAction, () => Promise<unknown>> = {
    approve: () => actions.approveCascadeStep(flowId, step.id),
    reject: () => actions.rejectCascadeStep(flowId, step.id),
    retry: () => actions.recoverCascadeStep(flowId, step.id, "retry"),
    skip: () => actions.recoverCascadeStep(flowId, step.id, "skip"),
    abort: () => actions.recoverCascadeStep(flowId, step.id, "abort"),
  };
  return (
    // Clicks on the buttons act on the step without selecting its row.
    <div
      className="qv-card-actions qv-cascade-card__step-actions"
      onClick={(event) => event.stopPropagation()}
      onKeyDown={(event) => event.stopPropagation()}
    >
      {offered.map((action) => (
        <button
          key={action}
          type="button"
          className={`qv-button${action === "approve" || action === "retry" ? " qv-button--primary" : ""}`}
          disabled={running !== null}
          onClick={() => void run(action, calls[action])}
        >
          {labels[action][running === action ? 1 : 0]}
        </button>
      ))}
    </div>
  );
}

function StepRow({
  msg,
  step,
  index,
  selected,
  onSelect,
}: {
  msg: CascadeFlowItem;
  step: CascadeStep;
  index: number;
  selected: boolean;
  onSelect: () => void;
}) {
  const { t } = useLingui();
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    onSelect();
  };
  return (
    <li
      role="option"
      aria-selected={selected}
      tabIndex={0}
      className={`qv-cascade-card__step${selected ? " qv-cascade-card__step--selected" : ""}`}
      onClick={onSelect}
      onKeyDown={onKeyDown}
    >
      <div className="qv-cascade-card__step-line">
        <span className="qv-card-step__number">{`${String(index + 1)}.`}</span>
        <StepDot tone={cascadeStepDot(step.status)} pulsing={step.status === "running"} />
        <span className="qv-cascade-card__name">
          {step.name === "" ? t`(unnamed step)` : step.name}
        </span>
        {selected && <span className="qv-card-chip qv-tone--accent">{t`Selected`}</span>}
        {step.tool !== undefined && step.tool !== "" && (
          <span className="qv-card-chip">{step.tool}</span>
        )}
        {step.status === "waiting_approval" && (
          <span className="qv-card-chip qv-tone--amber">{t`needs approval`}</span>
        )}
        {step.status === "failed" && step.error !== undefined && step.error !== "" && (
          <span className="qv-card-error-text">{` — ${step.error}`}</span>
        )}
      </div>
      <StepButtons flowId={msg.flowId} flowStatus={msg.status} step={step} />
    </li>
  );
}

function FlowButtons({ flowId }: { flowId: string }) {
  const { t } = useLingui();
  const actions = useRuntimeActions();
  const { running, run } = useCardAction<FlowAction>();
  return (
    <div className="qv-card-actions">
      <button
        type="button"
        className="qv-button"
        disabled={running !== null}
        onClick={() => void run("refresh", () => actions.getCascadeStatus(flowId))}
      >
        {running === "refresh" ? t`Refreshing…` : t`Refresh status`}
      </button>
      <button
        type="button"
        className="qv-button"
        disabled={running !== null}
        onClick={() => void run("cancel", () => actions.cancelCascadeFlow(flowId))}
      >
        {running === "cancel" ? t`Cancelling…` : t`Cancel flow`}
      </button>
    </div>
  );
}

export function CascadeCard({ msg }: { msg: CascadeFlowItem }) {
  const { t } = useLingui();
  const [chosen, setChosen] = useState<string | null>(null);
  // A selection whose step has left the card is dropped, and stays dropped if it comes back.
  if (chosen !== null && !msg.steps.some((step) => step.id === chosen)) setChosen(null);
  const selected = msg.steps.some((step) => step.id === chosen) ? chosen : null;
  const tone = cascadeTone(msg.status);
  return (
    <div className="qv-message qv-message--assistant">
      <section className={`qv-card qv-cascade-card qv-tone--${tone}`} aria-label={t`Cascade flow`}>
        <header className="qv-card-header">
          <span className="qv-card-label">{t`Cascade flow`}</span>
          <span className="qv-card-title">{nonEmpty(msg.title) ?? t`(untitled flow)`}</span>
          {selected !== null && (
            <span className="qv-card-chip qv-tone--accent">{t`1 selected`}</span>
          )}
          <StatusBadge status={msg.status} tone={tone} />
        </header>
        {msg.description !== undefined && msg.description !== "" && (
          <p className="qv-cascade-card__description" title={msg.description}>
            {msg.description}
          </p>
        )}
        {msg.steps.length === 0 ? (
          <p className="qv-card-empty">{t`(no steps yet)`}</p>
        ) : (
          <ol className="qv-card-steps" role="listbox" aria-label={t`Cascade steps`}>
            {msg.steps.map((step, index) => (
              <StepRow
                key={step.id}
                msg={msg}
                step={step}
                index={index}
                selected={step.id === selected}
                onSelect={() => setChosen(step.id)}
              />
            ))}
          </ol>
        )}
        {flowActionsShown(msg.status) && <FlowButtons flowId={msg.flowId} />}
      </section>
    </div>
  );
}
