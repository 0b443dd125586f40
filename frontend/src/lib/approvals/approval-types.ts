// The records of the gateway's approvals as the page mirrors them: the approvals still open, the
// decisions already made and the guardian's verdict on a tool call. The approval store holds
// them; the approval texts and the tool-request handler read them.
export type ApprovalLifecycleState =
  | "pending"
  | "approved"
  | "claimed"
  | "executing"
  | "executed"
  | "failed"
  | "rejected"
  | "timeout"
  | "cancelled";

export type ApprovalDecision =
  "approved" | "rejected" | "timeout" | "executed" | "failed" | "cancelled";

export type GuardianRiskLevel = "low" | "medium" | "high";

export interface ApprovalRiskReason {
  code: string;
  message: string;
  evidence?: string;
}

/** The gateway guardian's verdict on one tool call. */
export interface ApprovalRiskHint {
  riskLevel: GuardianRiskLevel;
  riskReasons: ApprovalRiskReason[];
  source: string;
  /** 0 to 1. */
  confidence: number;
}

interface ApprovalProgress {
  state?: ApprovalLifecycleState | undefined;
  approvedFromDevice?: string | null | undefined;
  executorDeviceId?: string | null | undefined;
  /** The gateway's current deadline, as its time stamp text. */
  expiresAt?: string | null | undefined;
}

/** One tool run waiting for a yes or no. */
export interface SingleApproval extends ApprovalProgress {
  /** The tool-run id when known, else the approval session id. */
  id: string;
  /** For a tool request, the request id of the tool call. */
  toolRunId?: string | null | undefined;
  approvalSessionId?: string | null | undefined;
  kind: "single";
  source: "gateway";
  toolName: string;
  /** One line; the tool name when the gateway gives none. */
  summary: string;
  toolArgs?: Record<string, unknown> | undefined;
  conversationId: string | null;
  targetSession?: string | null | undefined;
  /** Local time of arrival, ms since the epoch. */
  requestedAt: number;
  guardian?: ApprovalRiskHint | undefined;
}

export interface BatchApprovalItem {
  id: string;
  toolName: string;
  summary: string;
}

/** Several tool runs decided together, each item approved or denied. */
export interface BatchApproval extends ApprovalProgress {
  id: string;
  approvalSessionId?: string | null | undefined;
  kind: "batch";
  source: "gateway";
  conversationId: string | null;
  targetSession?: string | null | undefined;
  requestedAt: number;
  batch: BatchApprovalItem[];
}

export type PendingApproval = SingleApproval | BatchApproval;

export interface ResolvedApproval {
  id: string;
  toolRunId?: string | null | undefined;
  approvalSessionId?: string | null | undefined;
  conversationId: string | null;
  targetSession?: string | null | undefined;
  decision: ApprovalDecision;
  /** Local time, ms since the epoch. */
  resolvedAt: number;
  resolvedByDevice: string | null;
  executorDeviceId: string | null;
  reason: string | null;
}

/**
 * The scope an operation names: the conversation is tested only when the key is given (null
 * included), the target session likewise.
 */
export interface ApprovalScope {
  conversationId?: string | null;
  targetSession?: string | null;
}

export interface ResolveMeta extends ApprovalScope {
  resolvedByDevice?: string | null;
  executorDeviceId?: string | null;
  reason?: string | null;
}

/** A partial record; a key given without a value clears that field. */
export type ApprovalPatch = Partial<Omit<SingleApproval, "kind">> &
  Partial<Pick<BatchApproval, "batch">>;
