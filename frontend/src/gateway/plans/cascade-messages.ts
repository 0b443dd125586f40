// The gateway's cascade messages move the flow card of the chat with its steps, the feed's step
// and flow entries and the session's active flow. A step message changes a card only once the
// flow has one: it is not kept for a card that comes later.
import {
  normalizeCascadeFlowCompleted,
  normalizeCascadeStepApprovalRequired,
  normalizeCascadeStepCompleted,
  normalizeCascadeStepFailed,
  normalizeCascadeStepStarted,
} from "../../lib/activity/activity-normalizers";
import { optionalField } from "../../lib/json";
import type { CascadeStepStatus } from "../../lib/timeline-types";
import { useActivityStore, type CascadeStepActivity } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { showSystemNotice } from "../system-notices";
import { extractCascadeFlowFromCreatedPayload } from "./cascade-records";

export const RECOVERY_REQUIRED = "Recovery required";

interface StepIds {
  flowId: string;
  stepId: string;
}

function stepIds(record: GatewayRecord): StepIds | null {
  const flowId = readOptionalString(record, "flowId");
  const stepId = readOptionalString(record, "stepId");
  return flowId === null || stepId === null ? null : { flowId, stepId };
}

/**
 * The step on the flow's card. Only messages that carry the step's name pass it: the others
 * leave a titled step its title.
 */
function upsertStep(
  { flowId, stepId }: StepIds,
  status: CascadeStepStatus,
  fields: { named?: GatewayRecord; error?: string | null } = {},
): void {
  const { named, error } = fields;
  useTimelineStore.getState().upsertCascadeStep(flowId, {
    id: stepId,
    status,
    ...(named === undefined
      ? {}
      : {
          ...optionalField(
            "name",
            readOptionalString(named, "stepName") ?? readOptionalString(named, "stepTitle"),
          ),
          ...optionalField("tool", readOptionalString(named, "tool")),
        }),
    ...optionalField("error", error),
  });
}

function recordStep(entity: CascadeStepActivity | null): void {
  if (entity !== null) useActivityStore.getState().upsert(entity);
}

function upsertFlow(record: GatewayRecord, activate: boolean): void {
  const flow = extractCascadeFlowFromCreatedPayload(record);
  if (flow === null) return;
  if (activate) useSessionStore.getState().setActiveCascadeFlowId(flow.flowId);
  useTimelineStore.getState().upsertCascadeFlow(flow);
}

function recoveryRequired(record: GatewayRecord, ids: StepIds): void {
  const text =
    readOptionalString(record, "message") ??
    readOptionalString(record, "error") ??
    RECOVERY_REQUIRED;
  const failed = normalizeCascadeStepFailed(record);
  recordStep(failed && { ...failed, errorMessage: text });
  useTimelineStore.getState().patchCascadeStatus(ids.flowId, "awaiting_recovery");
  upsertStep(ids, "failed", { error: text });
  showSystemNotice({ variant: "error", text });
}

function handleStepMessage(type: string, record: GatewayRecord): void {
  const ids = stepIds(record);
  if (ids === null) return;
  switch (type) {
    case "cascade.step.approval_required":
      recordStep(normalizeCascadeStepApprovalRequired(record));
      upsertStep(ids, "waiting_approval", { named: record });
      return;
    case "cascade.step.recovery_required":
      recoveryRequired(record, ids);
      return;
    case "cascade.step.started":
      recordStep(normalizeCascadeStepStarted(record));
      upsertStep(ids, "running", { named: record });
      return;
    case "cascade.step.approved":
      upsertStep(ids, "running");
      return;
    case "cascade.step.rejected":
      upsertStep(ids, "rejected", {
        error: readOptionalString(record, "reason") ?? readOptionalString(record, "message"),
      });
      return;
    case "cascade.step.completed":
      recordStep(normalizeCascadeStepCompleted(record));
      upsertStep(ids, "completed", { named: record });
      return;
    case "cascade.step.failed": {
      const failed = normalizeCascadeStepFailed(record);
      recordStep(failed);
      upsertStep(ids, "failed", { named: record, error: failed?.errorMessage });
      return;
    }
  }
}

export function handleCascadeMessage({ type, record }: RoutedMessage): void {
  const timeline = useTimelineStore.getState();
  switch (type) {
    case "cascade.flow.created":
      upsertFlow(record, true);
      return;
    case "cascade.flow.status.response":
    case "cascade.flow.query.response":
      upsertFlow(record, false);
      return;
    case "cascade.flow.started": {
      const flowId = readOptionalString(record, "flowId") ?? readOptionalString(record, "id");
      if (flowId !== null) timeline.patchCascadeStatus(flowId, "running");
      return;
    }
    case "cascade.flow.completed": {
      const flow = normalizeCascadeFlowCompleted(record);
      if (flow === null) return;
      useActivityStore.getState().upsert(flow);
      useSessionStore.getState().setActiveCascadeFlowId(null);
      timeline.patchCascadeStatus(flow.flowId, "completed");
      return;
    }
    case "cascade.flow.cancelled": {
      useSessionStore.getState().setActiveCascadeFlowId(null);
      const flowId = readOptionalString(record, "flowId");
      if (flowId !== null) timeline.patchCascadeStatus(flowId, "cancelled");
      return;
    }
    default:
      handleStepMessage(type, record);
  }
}
