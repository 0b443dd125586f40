// A plan the agent proposed, in the conversation: its steps as they run, and while it is a
// draft the buttons to accept, reject or edit it. The card draws the store's plan only; a
// button asks the gateway, and the plan moves when the gateway's answer arrives.
import { useLingui } from "@lingui/react/macro";
import { usePlanActions } from "../../hooks/use-plan-actions";
import { formatPlanStepDescription } from "../../lib/tool-display/plan-step-description";
import type { PlanCardItem, PlanCardStep } from "../../lib/timeline-types";
import {
  planActions,
  planBadgeTone,
  planFooterShown,
  planFrameTone,
  planStepDot,
  type PlanAction,
} from "./card-rules";
import { PlanStepEditor } from "./PlanStepEditor";
import { StatusBadge, StepDot } from "./StatusBadge";
import { useCardAction } from "./use-card-action";

function PlanStepRow({ step, index }: { step: PlanCardStep; index: number }) {
  const { t } = useLingui();
  const description = formatPlanStepDescription(step.description);
  return (
    <li className={`qv-plan-card__step qv-plan-card__step--${step.status}`}>
      <span className="qv-card-step__number">{`${String(index + 1)}.`}</span>
      <StepDot tone={planStepDot(step.status)} pulsing={step.status === "in_progress"} />
      <div className="qv-card-step__body">
        <span className="qv-plan-card__description">
          {description === "" ? t`(no description)` : description}
        </span>
        {step.status === "failed" && step.error !== undefined && step.error !== "" && (
          <p className="qv-card-error-text">{step.error}</p>
        )}
        {step.targetFiles !== undefined && step.targetFiles.length > 0 && (
          <div className="qv-card-chips">
            {step.targetFiles.map((file) => (
              <span key={file} className="qv-card-chip">
                {file}
              </span>
            ))}
          </div>
        )}
      </div>
    </li>
  );
}

function PlanFooter({ msg }: { msg: PlanCardItem }) {
  const { t } = useLingui();
  const actions = usePlanActions();
  const { running, run } = useCardAction<PlanAction>();
  const labels: Record<PlanAction, [string, string]> = {
    accept: [t`Accept plan`, t`Accepting…`],
    refresh: [t`Refresh status`, t`Refreshing…`],
    reject: [t`Reject`, t`Rejecting…`],
    cancel: [t`Cancel plan`, t`Cancelling…`],
  };
  const calls: Record<PlanAction, () => Promise<unknown>> = {
    accept: () => actions.acceptPlan(msg.planId),
    refresh: () => actions.refreshPlans(),
    reject: () => actions.rejectPlan(msg.planId),
    cancel: () => actions.cancelPlan(msg.planId),
  };
  const offered = planActions(msg.status);
  return (
    <div className="qv-card-footer">
      {msg.error !== undefined && msg.error !== "" && (
        <p className="qv-card-error-box" role="alert">
          {msg.error}
        </p>
      )}
      {offered.length > 0 && (
        <div className="qv-card-actions">
          {offered.map((action) => (
            <button
              key={action}
              type="button"
              className={`qv-button${action === "accept" ? " qv-button--primary" : ""}`}
              disabled={running !== null}
              onClick={() => void run(action, calls[action])}
            >
              {labels[action][running === action ? 1 : 0]}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function PlanCard({ msg }: { msg: PlanCardItem }) {
  const { t } = useLingui();
  const frame = planFrameTone(msg.status);
  return (
    <div className="qv-message qv-message--assistant">
      <section
        className={`qv-card qv-plan-card qv-tone--${frame.tone}${frame.faded ? " qv-card--faded" : ""}`}
        aria-label={t`Plan`}
      >
        <header className="qv-card-header">
          <span className="qv-card-label">{t`Plan`}</span>
          <span className="qv-card-title">
            {msg.title === undefined || msg.title === "" ? t`(untitled plan)` : msg.title}
          </span>
          <StatusBadge status={msg.status} tone={planBadgeTone(msg.status)} />
        </header>
        <div className="qv-plan-card__scroll">
          {msg.steps.length === 0 ? (
            <p className="qv-card-empty">{t`(no steps)`}</p>
          ) : (
            <ol className="qv-card-steps">
              {msg.steps.map((step, index) => (
                <PlanStepRow key={step.id} step={step} index={index} />
              ))}
            </ol>
          )}
          {msg.status === "draft" && <PlanStepEditor planId={msg.planId} steps={msg.steps} />}
        </div>
        {planFooterShown(msg.status, msg.error) && <PlanFooter msg={msg} />}
      </section>
    </div>
  );
}
