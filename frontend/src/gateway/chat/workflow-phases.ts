// Workflow cards of the agent's reply: a brainstorm question or approach, verification results
// and test-driven-development phases, each appended to the timeline as sent.
import type { VerificationCheck, WorkflowPhaseInput } from "../../lib/timeline-types";
import { isObject } from "../../lib/json";
import { useTimelineStore } from "../../stores/timeline-store";
import { readOptionalString, type GatewayRecord } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function readChecks(value: unknown): VerificationCheck[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter(isObject)
    .map((entry) => ({
      name: text(entry.name),
      status: text(entry.status),
      detail: text(entry.detail),
    }))
    .filter((check) => check.name !== "" || check.status !== "");
}

/** The card a workflow message becomes, or null when it carries nothing to show. */
export function readWorkflowPhase(type: string, record: GatewayRecord): WorkflowPhaseInput | null {
  switch (type) {
    case "ai.brainstorm.question":
    case "ai.brainstorm.approach": {
      const content = readOptionalString(record, "content");
      if (content === null) return null;
      const phase =
        type === "ai.brainstorm.question" ? "brainstorm.question" : "brainstorm.approach";
      return { phase, content };
    }
    case "ai.verification.result": {
      const checks = readChecks(record.checks);
      return checks.length === 0 ? null : { phase: "verification", checks };
    }
    case "ai.tdd.phase":
      return {
        phase: "tdd",
        tddPhase: readOptionalString(record, "phase") ?? "unknown",
        detail: readOptionalString(record, "detail") ?? "",
      };
    default:
      return null;
  }
}

export function handleWorkflowPhase({ type, record }: RoutedMessage): void {
  const phase = readWorkflowPhase(type, record);
  if (phase !== null) useTimelineStore.getState().appendWorkflowPhase(phase);
}
