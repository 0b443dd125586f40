// A cascade step and a finished cascade flow in the run details.
import { useLingui } from "@lingui/react/macro";
import { memo } from "react";
import type {
  CascadeFlowActivity,
  CascadeStepActivity,
  CascadeStepStatus,
} from "../../lib/activity/activity-types";
import { ActivityCard, type ActivityTone } from "./ActivityCard";

const STEP_TONES: Record<CascadeStepStatus, ActivityTone> = {
  waiting_approval: "waiting",
  running: "active",
  completed: "success",
  failed: "danger",
  rejected: "cancelled",
};

export const CascadeStepCard = memo(function CascadeStepCard({
  entity,
}: {
  entity: CascadeStepActivity;
}) {
  const { t } = useLingui();
  const labels: Record<CascadeStepStatus, string> = {
    waiting_approval: t`waiting approval`,
    running: t`running`,
    completed: t`completed`,
    failed: t`failed`,
    rejected: t`rejected`,
  };
  return (
    <ActivityCard
      badge={t`Cascade`}
      title={entity.stepName}
      chip={{ label: labels[entity.status], tone: STEP_TONES[entity.status] }}
      cancelled={entity.status === "rejected"}
      {...(entity.tool === undefined ? {} : { detail: entity.tool })}
      {...(entity.errorMessage === undefined ? {} : { error: entity.errorMessage })}
    />
  );
});

export const CascadeFlowCard = memo(function CascadeFlowCard({
  entity,
}: {
  entity: CascadeFlowActivity;
}) {
  const { t } = useLingui();
  const labels: Record<CascadeFlowActivity["status"], string> = {
    completed: t`completed`,
    failed: t`failed`,
    cancelled: t`cancelled`,
  };
  const tone: ActivityTone =
    entity.status === "completed" ? "success" : entity.status === "failed" ? "danger" : "cancelled";
  return (
    <ActivityCard
      badge={t`Cascade flow`}
      title={entity.flowId}
      chip={{ label: labels[entity.status], tone }}
    />
  );
});
