// The gateway's plan messages move the plan card of the chat, the plan's entry in the activity
// feed and the session's "a plan waits for a decision" flag. Handlers do not check the earlier
// state: a message applies to whatever the card holds.
import {
  normalizePlanComplete,
  normalizePlanError,
  normalizePlanErrorMessage,
  normalizePlanGenerated,
  normalizePlanStepComplete,
  normalizePlanStepStart,
} from "../../lib/activity/activity-normalizers";
import { isObject, oneOf, optionalField } from "../../lib/json";
import type { PlanCardItem, PlanCardStatus, PlanCardStep } from "../../lib/timeline-types";
import {
  useActivityStore,
  type PlanStatusUpdate,
  type PlanStepUpdate,
} from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { readConversationId, readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { reportGatewayError } from "../report";
import {
  adoptConversation,
  matchesRuntimeSession,
  shouldTrackConversationPayload,
} from "../routing-filters";
import {
  PLAN_CARD_STEP_STATUSES,
  readPlanStatus,
  readSteps,
  readTargetFiles,
} from "./plan-records";
import { notePlanningProgress, startPlanning } from "./planning-progress";

export const PLAN_FAILED = "Plan mode failed.";
export const PLAN_UPDATED_TITLE = "Plan updated";

const planActivityId = (planId: string) => `plan:${planId}`;

function setPending(pending: boolean): void {
  useSessionStore.getState().setPendingPlan(pending);
}

/** The plan status in both the card and the feed's entry. */
function setPlanStatus(update: PlanStatusUpdate): void {
  useActivityStore.getState().applyPlanStatusUpdate(update);
  useTimelineStore.getState().patchPlanStatus(update.planId, update.status, update.errorMessage);
}

/** A step's status in both; a step neither knows changes nothing. */
function setStepStatus(update: PlanStepUpdate | null, error?: string): void {
  if (update === null) return;
  useActivityStore.getState().applyPlanStepUpdate(update);
  useTimelineStore.getState().patchPlanStep(update.planId, update.stepId, {
    status: update.status,
    ...optionalField("error", error),
  });
}

function stepFailed(record: GatewayRecord): void {
  // A failure names its step as a completion does.
  const ids = normalizePlanStepComplete(record);
  const error = readOptionalString(record, "error") ?? readOptionalString(record, "message");
  setStepStatus(ids && { ...ids, status: "failed" }, error ?? undefined);
}

function planGenerated(record: GatewayRecord): void {
  setPending(true);
  const entity = normalizePlanGenerated(record);
  if (entity === null) return;
  useActivityStore.getState().upsert(entity);
  const { plan } = entity;
  useTimelineStore.getState().upsertPlanCard({
    planId: plan.id,
    ...optionalField("title", plan.title),
    status: plan.status,
    steps: plan.steps.map((step) => ({ ...step })),
  });
}

function planChatAnswer(record: GatewayRecord): void {
  if (!matchesRuntimeSession(record)) return;
  const conversationId = readConversationId(record);
  if (!shouldTrackConversationPayload(conversationId, record)) return;
  adoptConversation(conversationId);
  const answer = readOptionalString(record, "answer");
  if (answer === null) return;
  const planId = readOptionalString(record, "planId");
  const id = `plan-answer:${planId ?? String(Date.now())}`;
  const ts = Date.now();
  useSessionStore
    .getState()
    .appendMessage({ id, role: "assistant", content: answer, ts, origin: "desktop" });
  useTimelineStore.getState().appendAssistantText({
    id,
    content: answer,
    ts,
    origin: "desktop",
    routing: { surfaceMode: "plan", executionRoute: "ARCHITECT", workflowPhase: "plan" },
  });
}

/** `ai.plan.modified` replaces the card's steps; steps without a description are left out. */
function readModifiedStep(step: GatewayRecord, id: string): PlanCardStep | null {
  const description = readOptionalString(step, "description");
  if (description === null) return null;
  return {
    id,
    description,
    status: oneOf(PLAN_CARD_STEP_STATUSES, step.status) ?? "pending",
    ...optionalField("targetFiles", readTargetFiles(step.targetFiles)),
  };
}

function planModified(record: GatewayRecord): void {
  const plan = isObject(record.plan) ? record.plan : {};
  const planId = readOptionalString(plan, "id") ?? readOptionalString(record, "planId");
  if (planId === null) return;
  useTimelineStore.getState().upsertPlanCard({
    planId,
    title: readOptionalString(plan, "title") ?? PLAN_UPDATED_TITLE,
    status: readPlanStatus(plan.status),
    steps: readSteps(plan.steps, readModifiedStep),
  });
}

function planDiscarded(planId: string): void {
  const timeline = useTimelineStore.getState();
  const card = timeline.timeline.find(
    (item): item is PlanCardItem => item.kind === "plan-card" && item.planId === planId,
  );
  if (card !== undefined) timeline.removeItem(card.id);
  useActivityStore.getState().remove(planActivityId(planId));
}

function planError(record: GatewayRecord): void {
  const update = normalizePlanError(record);
  if (update !== null) {
    setPlanStatus(update);
    return;
  }
  // Without a plan the whole plan request failed.
  const text = normalizePlanErrorMessage(record) ?? PLAN_FAILED;
  reportGatewayError(text);
}

function withPlanId(record: GatewayRecord, act: (planId: string) => void): void {
  const planId = readOptionalString(record, "planId");
  if (planId !== null) act(planId);
}

function cardStatus(planId: string, status: PlanCardStatus, error?: string): PlanStatusUpdate {
  return { planId, status, ...optionalField("errorMessage", error) };
}

export function handlePlanMessage({ type, record }: RoutedMessage): void {
  switch (type) {
    case "ai.plan.started":
      setPending(true);
      startPlanning(record);
      return;
    case "ai.plan.generated":
      planGenerated(record);
      return;
    case "ai.plan.thinking":
      notePlanningProgress(record);
      return;
    case "ai.plan.chat_answer":
      planChatAnswer(record);
      return;
    case "ai.plan.accepted":
      setPending(false);
      withPlanId(record, (planId) => setPlanStatus(cardStatus(planId, "in_progress")));
      return;
    case "ai.plan.rejected":
      setPending(false);
      withPlanId(record, (planId) =>
        setPlanStatus(
          cardStatus(planId, "rejected", readOptionalString(record, "reason") ?? undefined),
        ),
      );
      return;
    case "ai.plan.step.start":
      setStepStatus(normalizePlanStepStart(record));
      return;
    case "ai.plan.step.complete":
      setStepStatus(normalizePlanStepComplete(record));
      return;
    case "ai.plan.step.error":
      stepFailed(record);
      return;
    case "ai.plan.complete": {
      const update = normalizePlanComplete(record);
      if (update !== null) setPlanStatus(update);
      return;
    }
    case "ai.plan.cancelled":
      setPending(false);
      // The feed's entry ends too: left running, it would count as active for ever.
      withPlanId(record, (planId) => setPlanStatus(cardStatus(planId, "cancelled")));
      return;
    case "ai.plan.discarded":
      setPending(false);
      withPlanId(record, planDiscarded);
      return;
    case "ai.plan.modified":
      planModified(record);
      return;
    case "ai.plan.error":
      planError(record);
      return;
  }
}
