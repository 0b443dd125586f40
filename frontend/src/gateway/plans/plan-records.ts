// Reading plans out of the gateway's loosely typed records, for the timeline's plan card: unknown
// status words are coerced, entries and steps without an id are left out.
import { isObject, oneOf, optionalField } from "../../lib/json";
import { formatPlanStepDescription } from "../../lib/tool-display/plan-step-description";
import {
  PLAN_CARD_STATUSES,
  type PlanCardStatus,
  type PlanCardStep,
  type PlanCardStepStatus,
} from "../../lib/timeline-types";
import { readOptionalString, type GatewayRecord } from "../gateway-record";

export const PLAN_CARD_STEP_STATUSES: readonly PlanCardStepStatus[] = [
  "pending",
  "in_progress",
  "completed",
  "failed",
  "skipped",
  "cancelled",
  "unknown",
];

/** A plan status word, "draft" for anything else. */
export function readPlanStatus(value: unknown): PlanCardStatus {
  return oneOf(PLAN_CARD_STATUSES, value) ?? "draft";
}

/** The text members of a target-file list, when at least one remains. */
export function readTargetFiles(value: unknown): string[] | undefined {
  if (!Array.isArray(value)) return undefined;
  const files = value.filter((file): file is string => typeof file === "string");
  return files.length > 0 ? files : undefined;
}

/** The step list of a plan record, each step read by `readStep` (null leaves it out). */
export function readSteps(
  value: unknown,
  readStep: (step: GatewayRecord, id: string) => PlanCardStep | null,
): PlanCardStep[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((entry) => {
    if (!isObject(entry)) return [];
    const id = readOptionalString(entry, "id");
    const step = id === null ? null : readStep(entry, id);
    return step === null ? [] : [step];
  });
}

/** A step of a plan snapshot: its description formatted for display, an odd status "unknown". */
export function readSnapshotStep(step: GatewayRecord, id: string): PlanCardStep {
  const description = typeof step.description === "string" ? step.description : "";
  return {
    id,
    description: formatPlanStepDescription(description),
    status: oneOf(PLAN_CARD_STEP_STATUSES, step.status) ?? "unknown",
    ...optionalField("targetFiles", readTargetFiles(step.targetFiles)),
  };
}
