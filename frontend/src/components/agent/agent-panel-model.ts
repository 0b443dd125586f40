// What the agent panel shows of the agent store: the agents of this conversation, runtime and
// workspace; the failures of the daily agent limit, hidden as not actionable; lanes by status;
// the summary tiles; and each agent's actions by its status.
import type {
  AgentEntry,
  AgentExecutionMode,
  AgentReviewRiskFlag,
  AgentStatus,
} from "../../stores/agent-store";

export interface AgentScope {
  conversationId: string | null;
  runtimeSessionId: string | null;
  /** The open workspace's gateway id, null with none open. */
  workspaceId: string | null;
}

const empty = (value: string | null | undefined) =>
  value === null || value === undefined || value === "";

/** An agent of the open conversation (both may be null), runtime session and workspace. */
export function inScope(agent: AgentEntry, scope: AgentScope): boolean {
  if (agent.conversationId !== scope.conversationId) return false;
  const runtimeMatches =
    empty(agent.targetSession) ||
    scope.runtimeSessionId === null ||
    agent.targetSession === scope.runtimeSessionId;
  const workspaceMatches =
    empty(agent.workspaceId) ||
    scope.workspaceId === null ||
    agent.workspaceId === scope.workspaceId;
  return runtimeMatches && workspaceMatches;
}

const DAILY_LIMIT = /\bdaily .*agent limit reached/i;

/** A failure of the account's daily agent allowance: nothing the user can act on here. */
export function isDailyLimitFailure(agent: AgentEntry): boolean {
  if (agent.status !== "failed") return false;
  const said = `${agent.detail ?? ""} ${agent.errorMessage ?? ""}`;
  return DAILY_LIMIT.test(said) || said.toLowerCase().includes("daily cloud agent limit reached");
}

export type LaneTone = "brand" | "amber" | "sky" | "violet" | "red" | "green";

export interface AgentLane {
  id: string;
  label: string;
  statuses: readonly AgentStatus[];
  tone: LaneTone;
}

export const AGENT_LANES: readonly AgentLane[] = [
  { id: "active", label: "Active", statuses: ["spawned", "running", "paused"], tone: "brand" },
  { id: "needs-approval", label: "Needs approval", statuses: ["approval_required"], tone: "amber" },
  { id: "needs-input", label: "Needs input", statuses: ["needs_input"], tone: "sky" },
  { id: "ready-review", label: "Ready for review", statuses: ["ready_for_review"], tone: "violet" },
  { id: "failed", label: "Failed", statuses: ["failed"], tone: "red" },
  { id: "completed", label: "Completed", statuses: ["completed", "cancelled"], tone: "green" },
];

/** The lanes that hold agents, in lane order, each with its agents in store order. */
export function agentLanes(
  agents: readonly AgentEntry[],
): { lane: AgentLane; agents: AgentEntry[] }[] {
  return AGENT_LANES.flatMap((lane) => {
    const held = agents.filter((agent) => lane.statuses.includes(agent.status));
    return held.length === 0 ? [] : [{ lane, agents: held }];
  });
}

export type TileIcon = "terminal" | "cross" | "eye" | "check";

export interface SummaryTile {
  label: string;
  icon: TileIcon;
  count: number;
}

const TILES: readonly (Omit<SummaryTile, "count"> & { statuses: readonly AgentStatus[] })[] = [
  { label: "Active", icon: "terminal", statuses: ["spawned", "running", "paused"] },
  { label: "Approval", icon: "cross", statuses: ["approval_required"] },
  { label: "Review", icon: "eye", statuses: ["ready_for_review"] },
  { label: "Done", icon: "check", statuses: ["completed"] },
];

export function summaryTiles(agents: readonly AgentEntry[]): SummaryTile[] {
  return TILES.map(({ label, icon, statuses }) => ({
    label,
    icon,
    count: agents.filter((agent) => statuses.includes(agent.status)).length,
  }));
}

const ACTIVE: readonly AgentStatus[] = [
  "spawned",
  "running",
  "paused",
  "approval_required",
  "needs_input",
  "ready_for_review",
];

export function activeCount(agents: readonly AgentEntry[]): number {
  return agents.filter((agent) => ACTIVE.includes(agent.status)).length;
}

export type AgentAction =
  | "logs"
  | "artifacts"
  | "timeline"
  | "approve"
  | "reject"
  | "pause"
  | "resume"
  | "accept"
  | "revert"
  | "cancel";

const LOADS: readonly AgentAction[] = ["logs", "artifacts", "timeline"];

const ACTIONS_BY_STATUS: Readonly<Record<AgentStatus, readonly AgentAction[]>> = {
  running: [...LOADS, "pause", "cancel"],
  paused: [...LOADS, "resume", "cancel"],
  completed: [...LOADS, "accept", "revert"],
  ready_for_review: [...LOADS, "accept", "revert"],
  spawned: ["logs", "timeline", "cancel"],
  approval_required: [...LOADS, "approve", "reject", "cancel"],
  needs_input: LOADS,
  failed: [],
  cancelled: [],
};

/** What the user may do with an agent now; cloud agents are steered elsewhere. */
export function rowActions(agent: Pick<AgentEntry, "source" | "status">): readonly AgentAction[] {
  return agent.source === "cloud" ? [] : ACTIONS_BY_STATUS[agent.status];
}

/** The button texts of an action, idle and while it runs. */
export function actionLabels(
  action: AgentAction,
  agent: Pick<AgentEntry, "pendingApproval">,
): { idle: string; running: string } {
  const what = agent.pendingApproval === undefined ? "plan" : "tool";
  switch (action) {
    case "approve":
      return { idle: `Approve ${what}`, running: `Approving ${what}...` };
    case "reject":
      return { idle: `Reject ${what}`, running: `Rejecting ${what}...` };
    case "logs":
    case "artifacts":
    case "timeline":
      return { idle: action.charAt(0).toUpperCase() + action.slice(1), running: "Loading..." };
    default:
      return ACTION_LABELS[action];
  }
}

const ACTION_LABELS: Readonly<
  Record<"pause" | "resume" | "accept" | "revert" | "cancel", { idle: string; running: string }>
> = {
  pause: { idle: "Pause", running: "Pausing..." },
  resume: { idle: "Resume", running: "Resuming..." },
  accept: { idle: "Accept", running: "Accepting..." },
  revert: { idle: "Revert", running: "Reverting..." },
  cancel: { idle: "Cancel", running: "Cancelling..." },
};

export const DANGEROUS_ACTIONS: ReadonlySet<AgentAction> = new Set(["cancel", "reject", "revert"]);

const MODE_LABELS: Readonly<Record<AgentExecutionMode, string>> = {
  local_runtime_controlled: "Local runtime controlled",
  cloud_sandbox: "Cloud sandbox",
  server_analysis_only: "Server analysis only",
  review_only: "Review only",
};

export function executionModeLabel(mode: AgentExecutionMode | null | undefined): string | null {
  return mode === null || mode === undefined ? null : MODE_LABELS[mode];
}

export function sourceLabel(agent: Pick<AgentEntry, "source">): string {
  return agent.source === "cloud" ? "Legacy cloud" : "Background";
}

export function statusText(status: AgentStatus): string {
  return status.replaceAll("_", " ");
}

/** Progress clamped to 0..1, as a whole percentage. */
export function percent(progress: number): number {
  return Math.round(Math.min(1, Math.max(0, progress)) * 100);
}

const RISK_ORDER = ["low", "medium", "high", "critical"] as const;

/** The highest level among the flags; the first of equal ones. */
export function highestRisk(
  flags: readonly AgentReviewRiskFlag[],
): AgentReviewRiskFlag | undefined {
  let highest: AgentReviewRiskFlag | undefined;
  for (const flag of flags) {
    if (
      highest === undefined ||
      RISK_ORDER.indexOf(flag.level) > RISK_ORDER.indexOf(highest.level)
    ) {
      highest = flag;
    }
  }
  return highest;
}
