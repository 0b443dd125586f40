// The chat timeline's item types: one ordered list of typed items per open conversation, drawn
// by the chat view and written by the gateway handlers and the chat sending.
import type { RenderableChatAttachment } from "./chat-attachments";
import type { ModelTier } from "./ai-routing";

export type TimelineOrigin = "desktop" | "mobile" | "vscode" | "codex";

interface TimelineItemBase {
  id: string;
  /** Milliseconds since the epoch. */
  ts: number;
  origin?: TimelineOrigin;
}

/**
 * A reply's routing. Surface mode, route and phase are kept as the gateway spelled them once
 * recognised (see ai-routing); readers normalise them for display.
 */
export interface TimelineRouting {
  surfaceMode?: string;
  executionRoute?: string;
  workflowPhase?: string;
  modelTier?: ModelTier;
  routingReason?: string;
}

export interface UserTextItem extends TimelineItemBase {
  kind: "user-text";
  content: string;
  attachments?: RenderableChatAttachment[];
}

export interface AssistantTextItem extends TimelineItemBase {
  kind: "assistant-text";
  content: string;
  /** True while chunks may still arrive. */
  streaming: boolean;
  model?: string;
  routing?: TimelineRouting;
  totalTokens?: number;
  cost?: number;
}

export interface VerificationCheck {
  name: string;
  status: string;
  detail: string;
}

export type WorkflowPhaseInput =
  | { phase: "brainstorm.question"; content: string }
  | { phase: "brainstorm.approach"; content: string }
  | { phase: "verification"; checks: VerificationCheck[] }
  | { phase: "tdd"; tddPhase: string; detail: string };

export type BrainstormQuestionPhaseItem = TimelineItemBase & {
  kind: "workflow-phase";
  phase: "brainstorm.question";
  content: string;
};
export type BrainstormApproachPhaseItem = TimelineItemBase & {
  kind: "workflow-phase";
  phase: "brainstorm.approach";
  content: string;
};
export type VerificationPhaseItem = TimelineItemBase & {
  kind: "workflow-phase";
  phase: "verification";
  checks: VerificationCheck[];
};
export type TddPhaseItem = TimelineItemBase & {
  kind: "workflow-phase";
  phase: "tdd";
  tddPhase: string;
  detail: string;
};
export type WorkflowPhaseItem =
  BrainstormQuestionPhaseItem | BrainstormApproachPhaseItem | VerificationPhaseItem | TddPhaseItem;

/** A plan's status words, as the gateway names them. */
export const PLAN_CARD_STATUSES = [
  "draft",
  "accepted",
  "rejected",
  "in_progress",
  "completed",
  "cancelled",
  "failed",
] as const;
export type PlanCardStatus = (typeof PLAN_CARD_STATUSES)[number];
export type PlanCardStepStatus =
  "pending" | "in_progress" | "completed" | "failed" | "skipped" | "cancelled" | "unknown";

export interface PlanCardStep {
  id: string;
  description: string;
  status: PlanCardStepStatus;
  error?: string;
  targetFiles?: string[];
}

export interface PlanCardItem extends TimelineItemBase {
  kind: "plan-card";
  planId: string;
  title?: string;
  status: PlanCardStatus;
  steps: PlanCardStep[];
  error?: string;
}

export type CascadeFlowStatus =
  "planning" | "running" | "paused" | "completed" | "failed" | "cancelled" | "awaiting_recovery";
export type CascadeStepStatus =
  "pending" | "running" | "waiting_approval" | "completed" | "failed" | "skipped" | "rejected";

export interface CascadeStep {
  id: string;
  name: string;
  status: CascadeStepStatus;
  tool?: string;
  error?: string;
}

export interface CascadeFlowItem extends TimelineItemBase {
  kind: "cascade-flow";
  flowId: string;
  title?: string;
  description?: string;
  status: CascadeFlowStatus;
  steps: CascadeStep[];
}

export type ToolApprovalStatus =
  "pending" | "approved" | "executing" | "completed" | "failed" | "rejected";

export type ToolApprovalPreview =
  | { kind: "create"; path: string; content: string; lineCount: number }
  | { kind: "update"; path: string; before: string; after: string }
  | {
      kind: "search-replace";
      path: string;
      oldString: string;
      newString: string;
      occurrences: number;
      replaceAll: boolean;
    }
  | { kind: "delete"; path: string; size: number; existing?: string }
  | { kind: "command"; command: string; cwd?: string }
  | { kind: "read"; path: string }
  | { kind: "list"; path: string; recursive: boolean }
  | { kind: "error"; reason: string }
  | { kind: "none" };

export interface ToolApprovalItem extends TimelineItemBase {
  kind: "tool-approval";
  /** The gateway's requestId. */
  requestId: string;
  tool: string;
  args: Record<string, unknown>;
  status: ToolApprovalStatus;
  result?: unknown;
  error?: string;
  preview?: ToolApprovalPreview;
  previewLoading: boolean;
  liveStdout?: string;
  liveStderr?: string;
}

export type SystemNoticeKind = "info" | "error" | "hydrated";

export interface SystemNoticeItem {
  kind: "system-notice";
  id: string;
  ts: number;
  variant: SystemNoticeKind;
  text: string;
}

export type AgentWorklogStage =
  "intent" | "inspect" | "decision" | "action" | "result" | "verification" | "blocked";
export type AgentWorklogStatus = "queued" | "running" | "completed" | "failed" | "skipped";

export interface AgentWorklogFields {
  stage: AgentWorklogStage;
  status: AgentWorklogStatus;
  title: string;
  summary?: string;
  toolName?: string;
  sideEffect?: "none" | "read" | "write" | "execute" | "network" | "git";
  files?: string[];
  evidence?: string[];
  decisionReason?: string;
  approvalState?: "not_required" | "pending" | "approved" | "denied";
  durationMs?: number;
  retrySafe?: boolean;
  failureReason?: string;
}

export interface AgentWorklogItem extends TimelineItemBase, AgentWorklogFields {
  kind: "agent-worklog";
}

export type TimelineItem =
  | UserTextItem
  | AssistantTextItem
  | WorkflowPhaseItem
  | PlanCardItem
  | CascadeFlowItem
  | ToolApprovalItem
  | SystemNoticeItem
  | AgentWorklogItem;

/** What a finished stream contributes to its item. */
export interface StreamCompletionMeta extends TimelineRouting {
  content?: string;
  totalTokens?: number;
  cost?: number;
  model?: string;
}

export interface ConversationScrollState {
  /** Pixels. */
  scrollTop: number;
  stuckToBottom: boolean;
}
