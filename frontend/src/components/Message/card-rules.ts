// What the plan, cascade and tool-approval cards show for a status: colours, the buttons on
// offer, and how long texts are cut. Kept apart from the views so the rules read as tables.
import type {
  CascadeFlowStatus,
  CascadeStep,
  CascadeStepStatus,
  PlanCardStatus,
  PlanCardStepStatus,
  ToolApprovalStatus,
} from "../../lib/timeline-types";

export type CardTone = "green" | "red" | "amber" | "accent" | "neutral";
export type DotTone = "green" | "red" | "amber" | "accent" | "grey" | "dark";

/** The status as a badge reads it: its first underscore as a blank ("in progress"). */
export function statusLabel(status: string): string {
  return status.replace("_", " ");
}

const PLAN_BADGE: Record<PlanCardStatus, CardTone> = {
  draft: "neutral",
  accepted: "accent",
  in_progress: "accent",
  completed: "green",
  failed: "red",
  cancelled: "red",
  rejected: "red",
};

export const planBadgeTone = (status: PlanCardStatus): CardTone => PLAN_BADGE[status];

/** The plan's frame: a plan set aside (rejected, cancelled) is neutral and slightly faded. */
export function planFrameTone(status: PlanCardStatus): { tone: CardTone; faded: boolean } {
  if (status === "rejected" || status === "cancelled") return { tone: "neutral", faded: true };
  return { tone: PLAN_BADGE[status], faded: false };
}

const CASCADE: Record<CascadeFlowStatus, CardTone> = {
  planning: "neutral",
  running: "accent",
  paused: "amber",
  awaiting_recovery: "amber",
  completed: "green",
  failed: "red",
  cancelled: "red",
};

export const cascadeTone = (status: CascadeFlowStatus): CardTone => CASCADE[status];

const TOOL_APPROVAL: Record<ToolApprovalStatus, CardTone> = {
  pending: "amber",
  approved: "accent",
  executing: "accent",
  completed: "green",
  failed: "red",
  rejected: "red",
};

export const toolApprovalTone = (status: ToolApprovalStatus): CardTone => TOOL_APPROVAL[status];

const PLAN_STEP_DOT: Partial<Record<PlanCardStepStatus, DotTone>> = {
  completed: "green",
  in_progress: "accent",
  failed: "red",
  skipped: "grey",
};

export const planStepDot = (status: PlanCardStepStatus): DotTone => PLAN_STEP_DOT[status] ?? "dark";

const CASCADE_STEP_DOT: Partial<Record<CascadeStepStatus, DotTone>> = {
  completed: "green",
  running: "accent",
  failed: "red",
  rejected: "red",
  waiting_approval: "amber",
  skipped: "grey",
};

export const cascadeStepDot = (status: CascadeStepStatus): DotTone =>
  CASCADE_STEP_DOT[status] ?? "dark";

export type PlanAction = "accept" | "refresh" | "reject" | "cancel";

/** The plan's footer buttons, in order. */
export function planActions(status: PlanCardStatus): PlanAction[] {
  if (status === "draft") return ["accept", "refresh", "reject"];
  if (status === "accepted" || status === "in_progress") return ["refresh", "cancel"];
  return [];
}

/** The footer is shown for an error, or while the plan can still be acted on. */
export function planFooterShown(status: PlanCardStatus, error: string | undefined): boolean {
  return (error !== undefined && error !== "") || planActions(status).length > 0;
}

export type StepAction = "approve" | "reject" | "retry" | "skip" | "abort";

/** A step's own buttons: a decision while it waits, a recovery while its flow awaits one. */
export function cascadeStepActions(
  step: Pick<CascadeStep, "status">,
  flowStatus: CascadeFlowStatus,
): StepAction[] {
  if (step.status === "waiting_approval") return ["approve", "reject"];
  if (step.status === "failed" && flowStatus === "awaiting_recovery") {
    return ["retry", "skip", "abort"];
  }
  return [];
}

const LIVE_FLOWS: readonly CascadeFlowStatus[] = [
  "planning",
  "running",
  "paused",
  "awaiting_recovery",
];

/** Whether the flow still offers "Refresh status" and "Cancel flow". */
export const flowActionsShown = (status: CascadeFlowStatus): boolean => LIVE_FLOWS.includes(status);

/** Lines drawn in each preview box; the rest is counted, not drawn. */
export const PREVIEW_CAPS = {
  create: 80,
  update: 120,
  searchReplace: 80,
  delete: 40,
  command: 20,
} as const;

export const LIVE_OUTPUT_TAIL = 4_000;

/** The first `cap` lines of a text (an empty text is one empty line) and how many are left. */
export function cappedLines(text: string, cap: number): { lines: string[]; more: number } {
  const lines = text.split("\n");
  return { lines: lines.slice(0, cap), more: Math.max(0, lines.length - cap) };
}

/** The last characters of a command's output, led by "… " when cut. */
export function liveTail(text: string): string {
  return text.length > LIVE_OUTPUT_TAIL ? `… ${text.slice(-LIVE_OUTPUT_TAIL)}` : text;
}
