// What a plan or cascade snapshot reply holds, read defensively: the running plan of the
// requested scope, and the flow that is running with its steps.
import { isObject, oneOf, optionalField } from "../../lib/json";
import {
  PLAN_CARD_STATUSES,
  type CascadeStep,
  type PlanCardStatus,
  type PlanCardStep,
} from "../../lib/timeline-types";
import { readOptionalString, type GatewayRecord } from "../gateway-record";
import { readCascadeStep } from "./cascade-records";
import { readSnapshotStep, readSteps } from "./plan-records";

export interface SnapshotScope {
  workspaceId: string | null;
  conversationId: string | null;
}

export interface SnapshotPlan {
  id: string;
  title?: string;
  status: PlanCardStatus;
  steps: PlanCardStep[];
  conversationId: string | null;
  workspaceId: string | null;
}

/** Plans the gateway may still be working on ("accepted" is kept for older rows). */
export const ACTIVE_PLAN_STATUSES: readonly PlanCardStatus[] = ["draft", "accepted", "in_progress"];

/** A scope value counts only when it is a non-empty text. */
export function scopeValue(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

function readPlan(entry: unknown): SnapshotPlan | null {
  if (!isObject(entry)) return null;
  const id = readOptionalString(entry, "id");
  if (id === null) return null;
  return {
    id,
    ...optionalField("title", typeof entry.title === "string" ? entry.title : undefined),
    status: oneOf(PLAN_CARD_STATUSES, entry.status) ?? "draft",
    steps: readSteps(entry.steps, readSnapshotStep),
    conversationId: scopeValue(entry.conversationId),
    workspaceId: scopeValue(entry.workspaceId),
  };
}

export function readSnapshotPlans(record: GatewayRecord): SnapshotPlan[] {
  const plans = Array.isArray(record.plans) ? record.plans : [];
  return plans.map(readPlan).filter((plan) => plan !== null);
}

/**
 * The plan to resume: among the active plans of the scope (a plan without a scope field fails
 * a scope that was set), the first running one, else the first accepted, else the first draft.
 */
export function pickResumedPlan(
  plans: readonly SnapshotPlan[],
  scope: SnapshotScope,
): SnapshotPlan | null {
  const candidates = plans.filter(
    (plan) =>
      ACTIVE_PLAN_STATUSES.includes(plan.status) &&
      (scope.conversationId === null || plan.conversationId === scope.conversationId) &&
      (scope.workspaceId === null || plan.workspaceId === scope.workspaceId),
  );
  for (const status of ["in_progress", "accepted", "draft"] as const) {
    const found = candidates.find((plan) => plan.status === status);
    if (found !== undefined) return found;
  }
  return null;
}

export interface SnapshotFlow {
  flowId: string;
  /** Absent when the reply carried no step record: a known card keeps its steps. */
  steps?: CascadeStep[];
}

/** The running flow, or null when the reply names none. A step list counts as a record. */
export function readSnapshotFlow(record: GatewayRecord): SnapshotFlow | null {
  const flowId = readOptionalString(record, "flowId");
  if (flowId === null) return null;
  const { steps } = record;
  if (typeof steps !== "object" || steps === null) return { flowId };
  const read = Object.entries(steps).flatMap(([id, value]) =>
    isObject(value) ? [readCascadeStep(id, value)] : [],
  );
  return { flowId, steps: read };
}
