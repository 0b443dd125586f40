// The agents the gateway runs on the user's behalf outside the chat turn, one entry per agent:
// background agents (their tools run on a chosen workspace runtime) and the older cloud agents
// (run in a cloud sandbox), each tracked by the gateway as a work unit.

export const AGENT_STATUSES = [
  "spawned",
  "running",
  "paused",
  "needs_input",
  "ready_for_review",
  "completed",
  "failed",
  "cancelled",
  "approval_required",
] as const;
export type AgentStatus = (typeof AGENT_STATUSES)[number];

export type AgentSource = "cloud" | "background";

export const AGENT_EXECUTION_MODES = [
  "local_runtime_controlled",
  "cloud_sandbox",
  "server_analysis_only",
  "review_only",
] as const;
export type AgentExecutionMode = (typeof AGENT_EXECUTION_MODES)[number];

export interface AgentLogEntry {
  id: string;
  message: string;
  level?: string;
  /** ms since the epoch */
  timestamp?: number;
}

export interface AgentArtifactEntry {
  id: string;
  name: string;
  uri?: string;
  type?: string;
  size?: number;
}

export interface AgentTimelineEntry {
  id: string;
  type: string;
  title: string;
  timestamp?: number;
  summary?: string;
  status?: string;
  artifactId?: string;
  approvalSessionId?: string;
  toolRunId?: string;
  toolName?: string;
}

export const RISK_LEVELS = ["low", "medium", "high", "critical"] as const;
export type AgentRiskLevel = (typeof RISK_LEVELS)[number];

export interface AgentReviewRiskFlag {
  id: string;
  label: string;
  level: AgentRiskLevel;
  source?: string;
}

export interface AgentReviewBundle {
  summary?: string;
  changedFiles: string[];
  diffArtifactIds: string[];
  testResultArtifactIds: string[];
  logArtifactIds: string[];
  screenshotArtifactIds: string[];
  prUrls: string[];
  riskFlags: AgentReviewRiskFlag[];
}

/** The git worktree the gateway made for a work unit. */
export interface AgentWorkspaceWorktreeEntry {
  id: string;
  workUnitId: string;
  runtimeSessionId: string;
  branchName: string;
  baseRef: string;
  status: string;
  workspaceId?: string;
  surface?: string;
  path?: string;
  failureReason?: string;
  metadata?: Record<string, unknown>;
  createdAt?: number;
  updatedAt?: number;
}

/** A checkpoint of a work unit; its metadata carries the restore preview and apply records. */
export interface AgentWorkspaceCheckpointEntry {
  id: string;
  workUnitId: string;
  kind: string;
  status: string;
  userId?: string;
  worktreeId?: string;
  workspaceId?: string;
  runtimeSessionId?: string;
  label?: string;
  ref?: string;
  restoredAt?: number;
  metadata?: Record<string, unknown>;
  createdAt?: number;
}

export interface AgentPendingApproval {
  id: string;
  summary: string;
}

export interface AgentEntry {
  id: string;
  workUnitId?: string | null;
  source: AgentSource;
  title: string;
  status: AgentStatus;
  /** fraction 0 to 1 */
  progress: number;
  conversationId: string | null;
  /** The runtime session the agent is bound to. */
  targetSession: string | null;
  executionMode?: AgentExecutionMode | null;
  ownerSurface?: string | null;
  runtime?: string | null;
  workspaceId?: string | null;
  branchName?: string | null;
  /** The current step, summary or message. */
  detail?: string;
  logsCount?: number;
  artifactsCount?: number;
  logs?: AgentLogEntry[];
  artifacts?: AgentArtifactEntry[];
  timeline?: AgentTimelineEntry[];
  reviewBundle?: AgentReviewBundle;
  worktree?: AgentWorkspaceWorktreeEntry | null;
  checkpoints?: AgentWorkspaceCheckpointEntry[];
  errorMessage?: string;
  /** What the agent waits for. */
  pendingApproval?: AgentPendingApproval;
  /** local ms */
  createdAt?: number;
  updatedAt?: number;
}
