// The records of the activity trace: plans, cascade steps and flows, tool calls and the gateway's
// aggregated activity lists, each keyed by an id made from the gateway's own ids.

import { PLAN_CARD_STATUSES } from "../timeline-types";

/** The trace's plans take the status words of the timeline's plan cards. */
export const PLAN_STATUSES = PLAN_CARD_STATUSES;
export const PLAN_STEP_STATUSES = [
  "pending",
  "in_progress",
  "completed",
  "failed",
  "cancelled",
] as const;
export const ACTIVITY_ITEM_STATUSES = PLAN_STEP_STATUSES;
export const ACTIVITY_CATEGORIES = [
  "analysis",
  "risk",
  "change",
  "verification",
  "context",
  "decision",
  "blocked",
] as const;
export const ACTIVITY_SOURCES = ["agent", "runtime", "safety"] as const;

export type PlanStatus = (typeof PLAN_STATUSES)[number];
export type PlanStepStatus = (typeof PLAN_STEP_STATUSES)[number];
export type CascadeStepStatus =
  "waiting_approval" | "running" | "completed" | "failed" | "rejected";
export type ToolStatus = "running" | "completed" | "failed";
export type ActivityItemStatus = (typeof ACTIVITY_ITEM_STATUSES)[number];
export type ActivityCategory = (typeof ACTIVITY_CATEGORIES)[number];
export type ActivitySource = (typeof ACTIVITY_SOURCES)[number];

interface ActivityBase {
  id: string;
  /** When the record was last built, ms since the epoch. */
  ts: number;
  conversationId: string | null;
  targetSession: string | null;
}

export interface NormalizedPlanStep {
  id: string;
  description: string;
  status: PlanStepStatus;
  targetFiles?: string[];
}

export interface NormalizedPlan {
  id: string;
  title?: string;
  status: PlanStatus;
  steps: NormalizedPlanStep[];
  errorMessage?: string;
}

export interface PlanActivity extends ActivityBase {
  /** "plan:" + plan id. */
  kind: "plan";
  plan: NormalizedPlan;
}

export interface CascadeStepActivity extends ActivityBase {
  /** "cascade:" + flow id + ":" + step id. */
  kind: "cascade-step";
  flowId: string;
  stepId: string;
  stepName: string;
  tool?: string;
  status: CascadeStepStatus;
  errorMessage?: string;
}

export interface CascadeFlowActivity extends ActivityBase {
  /** "cascade-flow:" + flow id. */
  kind: "cascade-flow";
  flowId: string;
  status: "completed" | "cancelled" | "failed";
}

export interface ToolActivity extends ActivityBase {
  /** "tool:" + tool id. */
  kind: "tool";
  toolId: string;
  name: string;
  /** The arguments as JSON text. */
  argsPreview?: string;
  resultPreview?: string;
  diffData?: unknown;
  executionTimeMs?: number;
  status: ToolStatus;
  errorMessage?: string;
}

export interface NormalizedActivityItem {
  id: string;
  label: string;
  detail?: string;
  evidence?: string;
  category?: ActivityCategory;
  source?: ActivitySource;
  status: ActivityItemStatus;
}

export interface ActivityUpdateActivity extends ActivityBase {
  /** "activity:" + request id. */
  kind: "activity-update";
  requestId: string;
  title?: string;
  items: NormalizedActivityItem[];
}

export type ActivityEntity =
  PlanActivity | CascadeStepActivity | CascadeFlowActivity | ToolActivity | ActivityUpdateActivity;

export interface PlanStepUpdate {
  planId: string;
  stepId: string;
  status: PlanStepStatus;
  errorMessage?: string;
}

export interface PlanStatusUpdate {
  planId: string;
  status: PlanStatus;
  errorMessage?: string;
}

export interface ToolStatusUpdate {
  toolId: string;
  status: ToolStatus;
  errorMessage?: string;
  resultPreview?: string;
  diffData?: unknown;
  executionTimeMs?: number;
}
