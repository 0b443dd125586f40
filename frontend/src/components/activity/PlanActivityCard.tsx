// A plan in the run details: its title and status, its error, and its numbered steps with each
// step's status.
import { useLingui } from "@lingui/react/macro";
import { memo } from "react";
import type { PlanActivity, PlanStatus, PlanStepStatus } from "../../lib/activity/activity-types";
import { ActivityCard, type ActivityTone } from "./ActivityCard";
import "./PlanActivityCard.css";

const TONES: Record<PlanStatus, ActivityTone> = {
  draft: "neutral",
  accepted: "neutral",
  rejected: "cancelled",
  in_progress: "active",
  completed: "success",
  cancelled: "cancelled",
  failed: "danger",
};

export const PlanActivityCard = memo(function PlanActivityCard({
  entity,
}: {
  entity: PlanActivity;
}) {
  const { t } = useLingui();
  const { plan } = entity;
  const statusLabels: Record<PlanStatus, string> = {
    draft: t`Draft`,
    accepted: t`Accepted`,
    rejected: t`Rejected`,
    in_progress: t`Running`,
    completed: t`Completed`,
    cancelled: t`Cancelled`,
    failed: t`Failed`,
  };
  const stepLabels: Record<PlanStepStatus, string> = {
    pending: t`pending`,
    in_progress: t`in progress`,
    completed: t`completed`,
    failed: t`failed`,
    cancelled: t`cancelled`,
  };
  return (
    <ActivityCard
      badge={t`Plan`}
      title={plan.title ?? plan.id}
      chip={{ label: statusLabels[plan.status], tone: TONES[plan.status] }}
      {...(plan.errorMessage === undefined ? {} : { error: plan.errorMessage })}
    >
      {plan.steps.length > 0 && (
        <ol className="qv-plan-steps">
          {plan.steps.map((step, index) => (
            <li key={step.id} className={`qv-plan-step qv-plan-step--${step.status}`}>
              <span className="qv-plan-step__number">{`${String(index + 1)}.`}</span>
              <span className="qv-plan-step__text">
                {step.description === "" ? step.id : step.description}
              </span>
              <span className="qv-plan-step__status">{stepLabels[step.status]}</span>
            </li>
          ))}
        </ol>
      )}
    </ActivityCard>
  );
});
