// Reading a cascade flow and its steps out of the gateway's loosely typed records: unknown status
// words are dropped (a flow's) or read as "pending" (a step's), and steps without an id are left
// out.
import { isObject, oneOf, optionalField } from "../../lib/json";
import type { CascadeFlowStatus, CascadeStep, CascadeStepStatus } from "../../lib/timeline-types";
import type { CascadeFlowInput } from "../../stores/timeline-store";
import { readOptionalString, type GatewayRecord } from "../gateway-record";

export const CASCADE_FLOW_STATUSES: readonly CascadeFlowStatus[] = [
  "planning",
  "running",
  "paused",
  "completed",
  "failed",
  "cancelled",
  "awaiting_recovery",
];

export const CASCADE_STEP_STATUSES: readonly CascadeStepStatus[] = [
  "pending",
  "running",
  "waiting_approval",
  "completed",
  "failed",
  "skipped",
  "rejected",
];

/** One step of a flow under its id: named by its title, else its name, else the id. */
export function readCascadeStep(id: string, value: GatewayRecord): CascadeStep {
  return {
    id,
    name: readOptionalString(value, "title") ?? readOptionalString(value, "name") ?? id,
    status: oneOf(CASCADE_STEP_STATUSES, value.status) ?? "pending",
    ...optionalField("tool", readOptionalString(value, "tool")),
    ...optionalField("error", readOptionalString(value, "error")),
  };
}

/**
 * The flow a created, status or query message describes: its `flow` record when it has one,
 * else the message itself. Null without a flow id. Steps are set only when given as a list.
 */
export function extractCascadeFlowFromCreatedPayload(
  record: GatewayRecord,
): CascadeFlowInput | null {
  const source = isObject(record.flow) ? record.flow : record;
  const flowId =
    readOptionalString(source, "id") ??
    readOptionalString(source, "flowId") ??
    readOptionalString(record, "flowId");
  if (flowId === null) return null;
  const steps = Array.isArray(source.steps)
    ? source.steps.flatMap((entry) => {
        const id = isObject(entry) ? readOptionalString(entry, "id") : null;
        return id === null || !isObject(entry) ? [] : [readCascadeStep(id, entry)];
      })
    : undefined;
  return {
    flowId,
    ...optionalField("title", typeof source.title === "string" ? source.title : undefined),
    ...optionalField(
      "description",
      typeof source.description === "string" ? source.description : undefined,
    ),
    ...optionalField("status", oneOf(CASCADE_FLOW_STATUSES, source.status)),
    ...optionalField("steps", steps),
  };
}
