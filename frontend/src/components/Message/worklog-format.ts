// The chips of a work-log entry: what it touched, its approval, how long it took, its evidence.
import type { AgentWorklogFields } from "../../lib/timeline-types";

/** At least "1ms": a step that took a fraction of a millisecond still took time. */
export function worklogDuration(ms: number): string {
  return `${Math.max(1, Math.round(ms))}ms`;
}

export function worklogChips(entry: AgentWorklogFields): string[] {
  const chips: string[] = [];
  if (entry.sideEffect !== undefined) chips.push(entry.sideEffect);
  if (entry.approvalState !== undefined) {
    chips.push(`approval: ${entry.approvalState.replace("_", " ")}`);
  }
  if (entry.durationMs !== undefined) chips.push(worklogDuration(entry.durationMs));
  chips.push(...(entry.files ?? []).slice(0, 3), ...(entry.evidence ?? []).slice(0, 2));
  return chips;
}

/** The tone of the card: failures red, work under way in the accent colour. */
export function worklogTone(status: AgentWorklogFields["status"]): "failed" | "active" | "plain" {
  if (status === "failed") return "failed";
  return status === "running" || status === "queued" ? "active" : "plain";
}
