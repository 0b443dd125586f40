// Gateway payloads turned into activity records. Payloads are loosely typed: a text counts only
// when it is non-empty, a number only when finite, and a payload without the ids a record needs
// gives null (the message is then ignored). None of these touch a store.
import {
  ACTIVITY_CATEGORIES,
  ACTIVITY_ITEM_STATUSES,
  ACTIVITY_SOURCES,
  PLAN_STATUSES,
  PLAN_STEP_STATUSES,
  type ActivityUpdateActivity,
  type CascadeFlowActivity,
  type CascadeStepActivity,
  type CascadeStepStatus,
  type NormalizedActivityItem,
  type NormalizedPlanStep,
  type PlanActivity,
  type PlanStatusUpdate,
  type PlanStepUpdate,
  type ToolActivity,
  type ToolStatusUpdate,
} from "./activity-types";
import { isObject, oneOf, optionalField } from "../json";
import { formatPlanStepDescription } from "../tool-display/plan-step-description";

type Payload = Record<string, unknown>;

function text(payload: unknown, key: string): string | undefined {
  if (!isObject(payload)) return undefined;
  const value = payload[key];
  return typeof value === "string" && value !== "" ? value : undefined;
}

function finite(payload: Payload, key: string): number | undefined {
  const value = payload[key];
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
}

/** The fields every record shares: built now, with the payload's conversation and session. */
function base(payload: Payload) {
  return {
    ts: Date.now(),
    conversationId: text(payload, "conversationId") ?? null,
    targetSession: text(payload, "targetSession") ?? null,
  };
}

function planStep(value: unknown): NormalizedPlanStep | null {
  const id = text(value, "id");
  if (id === undefined || !isObject(value)) return null;
  const files = Array.isArray(value.targetFiles)
    ? value.targetFiles.filter((file): file is string => typeof file === "string")
    : undefined;
  return {
    id,
    description: formatPlanStepDescription(text(value, "description") ?? ""),
    status: oneOf(PLAN_STEP_STATUSES, value.status) ?? "pending",
    ...optionalField("targetFiles", files),
  };
}

export function normalizePlanGenerated(payload: unknown): PlanActivity | null {
  if (!isObject(payload) || !isObject(payload.plan)) return null;
  const plan = payload.plan;
  const id = text(plan, "id");
  if (id === undefined) return null;
  const steps = Array.isArray(plan.steps) ? plan.steps : [];
  return {
    id: `plan:${id}`,
    kind: "plan",
    ...base(payload),
    plan: {
      id,
      ...optionalField("title", text(plan, "title")),
      status: oneOf(PLAN_STATUSES, plan.status) ?? "draft",
      steps: steps.map(planStep).filter((step) => step !== null),
    },
  };
}

export function normalizePlanStepStart(payload: unknown): PlanStepUpdate | null {
  const planId = text(payload, "planId");
  const stepId =
    text(payload, "stepId") ?? (isObject(payload) ? text(payload.step, "id") : undefined);
  if (planId === undefined || stepId === undefined) return null;
  return { planId, stepId, status: "in_progress" };
}

export function normalizePlanStepComplete(payload: unknown): PlanStepUpdate | null {
  const planId = text(payload, "planId");
  const stepId = text(payload, "stepId");
  if (planId === undefined || stepId === undefined) return null;
  return { planId, stepId, status: "completed" };
}

export function normalizePlanComplete(payload: unknown): PlanStatusUpdate | null {
  const planId = text(payload, "planId");
  if (planId === undefined || !isObject(payload)) return null;
  // Any falsy status means done; any other word outside the plan statuses, a draft.
  const given: unknown = payload.status;
  const unset =
    given === undefined ||
    given === null ||
    given === false ||
    given === "" ||
    given === 0 ||
    Number.isNaN(given);
  return { planId, status: unset ? "completed" : (oneOf(PLAN_STATUSES, given) ?? "draft") };
}

const NO_PLAN_REQUESTS =
  "No Plan mode requests remaining. Upgrade your plan or purchase a request pack.";

/** The error text of a plan failure; the quota codes get the product's own text. */
export function normalizePlanErrorMessage(payload: unknown): string | undefined {
  const code = isObject(payload) ? payload.code : undefined;
  if (code === "INSUFFICIENT_BALANCE" || code === "QUOTA_EXHAUSTED") return NO_PLAN_REQUESTS;
  return text(payload, "message") ?? text(payload, "error");
}

export function normalizePlanError(payload: unknown): PlanStatusUpdate | null {
  const planId = text(payload, "planId");
  if (planId === undefined) return null;
  return {
    planId,
    status: "failed",
    ...optionalField("errorMessage", normalizePlanErrorMessage(payload)),
  };
}

function cascadeStep(
  payload: unknown,
  status: CascadeStepStatus,
  errorMessage?: string,
): CascadeStepActivity | null {
  const flowId = text(payload, "flowId");
  const stepId = text(payload, "stepId");
  if (flowId === undefined || stepId === undefined || !isObject(payload)) return null;
  return {
    id: `cascade:${flowId}:${stepId}`,
    kind: "cascade-step",
    ...base(payload),
    flowId,
    stepId,
    stepName: text(payload, "stepName") ?? text(payload, "stepTitle") ?? stepId,
    ...optionalField("tool", text(payload, "tool")),
    status,
    ...optionalField("errorMessage", errorMessage),
  };
}

export const normalizeCascadeStepApprovalRequired = (payload: unknown) =>
  cascadeStep(payload, "waiting_approval");
export const normalizeCascadeStepStarted = (payload: unknown) => cascadeStep(payload, "running");
export const normalizeCascadeStepCompleted = (payload: unknown) =>
  cascadeStep(payload, "completed");
export const normalizeCascadeStepFailed = (payload: unknown) =>
  cascadeStep(payload, "failed", text(payload, "message") ?? text(payload, "error"));

export function normalizeCascadeFlowCompleted(payload: unknown): CascadeFlowActivity | null {
  const flowId = text(payload, "flowId");
  if (flowId === undefined || !isObject(payload)) return null;
  return {
    id: `cascade-flow:${flowId}`,
    kind: "cascade-flow",
    ...base(payload),
    flowId,
    status: "completed",
  };
}

/** The arguments as given when they are text, else as JSON; none when they cannot be written. */
function argsPreview(payload: Payload): string | undefined {
  if (!("args" in payload)) return undefined;
  const args = payload.args;
  if (typeof args === "string") return args;
  try {
    return JSON.stringify(args);
  } catch {
    // Arguments that cannot be written as JSON (a cycle) have no preview.
    return undefined;
  }
}

export function normalizeToolStart(payload: unknown): ToolActivity | null {
  const toolId = text(payload, "toolId");
  const name = text(payload, "toolName");
  if (toolId === undefined || name === undefined || !isObject(payload)) return null;
  return {
    id: `tool:${toolId}`,
    kind: "tool",
    ...base(payload),
    toolId,
    name,
    ...optionalField("argsPreview", argsPreview(payload)),
    status: "running",
  };
}

export function normalizeToolComplete(payload: unknown): ToolStatusUpdate | null {
  const toolId = text(payload, "toolId");
  if (toolId === undefined || !isObject(payload)) return null;
  const failed = payload.success === false;
  return {
    toolId,
    status: failed ? "failed" : "completed",
    ...optionalField("errorMessage", failed ? text(payload, "message") : undefined),
    ...optionalField("diffData", payload.diffData),
    ...optionalField(
      "executionTimeMs",
      finite(payload, "executionTime") ?? finite(payload, "executionTimeMs"),
    ),
  };
}

function activityItem(value: unknown): NormalizedActivityItem | null {
  const id = text(value, "id");
  const label = text(value, "label");
  if (id === undefined || label === undefined || !isObject(value)) return null;
  return {
    id,
    label,
    ...optionalField("detail", text(value, "detail") ?? text(value, "description")),
    ...optionalField("evidence", text(value, "evidence")),
    ...optionalField("category", oneOf(ACTIVITY_CATEGORIES, value.category)),
    ...optionalField("source", oneOf(ACTIVITY_SOURCES, value.source)),
    status: oneOf(ACTIVITY_ITEM_STATUSES, value.status) ?? "pending",
  };
}

export function normalizeActivityUpdate(payload: unknown): ActivityUpdateActivity | null {
  const requestId = text(payload, "requestId");
  if (requestId === undefined || !isObject(payload)) return null;
  const items = Array.isArray(payload.items) ? payload.items : [];
  return {
    id: `activity:${requestId}`,
    kind: "activity-update",
    ...base(payload),
    requestId,
    ...optionalField("title", text(payload, "title")),
    items: items.map(activityItem).filter((item) => item !== null),
  };
}
