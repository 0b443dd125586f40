// What the views agree the agent is doing, in three independent dimensions: the link (gateway
// connection and runtime handshake, with the text that explains it), the activity of the
// current turn, and the alert that competes for the user's attention. Pure derivations; the
// hook `useAgentState` feeds them from the stores.
/** The gateway link as the gateway client reports it. */
export type ConnectionStatus = "disconnected" | "connecting" | "connected" | "reconnecting";
/** The runtime handshake over that link. */
export type RuntimeConnectionState = "idle" | "awaiting_handshake" | "ready";

export type LinkState =
  | { kind: "offline"; detail: string }
  | { kind: "connecting"; detail: string }
  | { kind: "reconnecting"; detail: string }
  | { kind: "handshake-pending"; detail: string }
  | { kind: "ready" };

export type LinkKind = LinkState["kind"];

export interface LinkInput {
  status: ConnectionStatus;
  runtimeState: RuntimeConnectionState;
  runtimeSessionId: string | null;
}

export const LINK_DETAILS = {
  offline: "Not connected to the gateway. Check your network or sign-in state.",
  connecting: "Opening a secure desktop session.",
  reconnecting: "Desktop lost the gateway link and is retrying.",
  handshake: "Gateway is handing this session off to the desktop runtime.",
  notConfirmed: "Runtime has not confirmed yet. Send once it reports ready.",
} as const;

/** The link, first match wins: the connection status, then the runtime's handshake. */
export function deriveLink({ status, runtimeState, runtimeSessionId }: LinkInput): LinkState {
  if (status === "disconnected") return { kind: "offline", detail: LINK_DETAILS.offline };
  if (status === "connecting") return { kind: "connecting", detail: LINK_DETAILS.connecting };
  if (status === "reconnecting") return { kind: "reconnecting", detail: LINK_DETAILS.reconnecting };
  if (runtimeState === "awaiting_handshake") {
    return { kind: "handshake-pending", detail: LINK_DETAILS.handshake };
  }
  if (runtimeState !== "ready" || runtimeSessionId === null) {
    return { kind: "handshake-pending", detail: LINK_DETAILS.notConfirmed };
  }
  return { kind: "ready" };
}

export type ActivityState =
  | { kind: "idle" }
  | { kind: "thinking"; startedAt: number }
  | { kind: "acting"; startedAt: number; activeTools: number; completedTools: number }
  | { kind: "streaming"; startedAt: number; activeTools: number };

export type AlertState =
  | { kind: "none" }
  | { kind: "awaiting-approval"; count: number }
  | { kind: "blocked"; failedTools: number }
  | { kind: "error"; message: string };

export interface AgentState {
  link: LinkState;
  activity: ActivityState;
  alert: AlertState;
}

export interface DeriveAgentStateInput extends LinkInput {
  lastError: string | null;
  activeStreamItemId: string | null;
  /** Milliseconds since the epoch, or null. */
  activeStreamStartedAt: number | null;
  activeStreamHasContent: boolean;
  activeTools: number;
  completedTools: number;
  failedTools: number;
  pendingApprovalCount: number;
}

export type PrimaryAgentLabel =
  | "offline"
  | "connecting"
  | "reconnecting"
  | "handshake-pending"
  | "gateway-error"
  | "awaiting-approval"
  | "agent-blocked"
  | "agent-thinking"
  | "agent-acting"
  | "agent-streaming"
  | "idle";

/** What the current turn does: nothing, thinks (no words, no tools yet), acts or streams. */
export function deriveActivity(input: DeriveAgentStateInput): ActivityState {
  const { activeStreamItemId, activeStreamStartedAt: startedAt, activeTools } = input;
  if (activeStreamItemId === null || startedAt === null) return { kind: "idle" };
  if (input.activeStreamHasContent) return { kind: "streaming", startedAt, activeTools };
  if (activeTools === 0 && input.completedTools === 0) return { kind: "thinking", startedAt };
  return { kind: "acting", startedAt, activeTools, completedTools: input.completedTools };
}

/** What competes for the user's attention, the most actionable first. */
export function deriveAlert(input: DeriveAgentStateInput): AlertState {
  if (input.pendingApprovalCount > 0) {
    return { kind: "awaiting-approval", count: input.pendingApprovalCount };
  }
  if (input.failedTools > 0) return { kind: "blocked", failedTools: input.failedTools };
  if (input.lastError !== null && input.status !== "connected") {
    return { kind: "error", message: input.lastError };
  }
  return { kind: "none" };
}

export function deriveAgentState(input: DeriveAgentStateInput): AgentState {
  return { link: deriveLink(input), activity: deriveActivity(input), alert: deriveAlert(input) };
}

const ALERT_LABELS: Record<Exclude<AlertState["kind"], "none">, PrimaryAgentLabel> = {
  error: "gateway-error",
  "awaiting-approval": "awaiting-approval",
  blocked: "agent-blocked",
};

const ACTIVITY_LABELS: Record<ActivityState["kind"], PrimaryAgentLabel> = {
  thinking: "agent-thinking",
  acting: "agent-acting",
  streaming: "agent-streaming",
  idle: "idle",
};

/**
 * The one label that dominates: the link when it is not ready, then an alert (a run waiting
 * for approval matters more than the fact that it runs), then the activity.
 */
export function primary(state: AgentState): PrimaryAgentLabel {
  if (state.link.kind !== "ready") return state.link.kind;
  if (state.alert.kind !== "none") return ALERT_LABELS[state.alert.kind];
  return ACTIVITY_LABELS[state.activity.kind];
}

export const isReady = (state: AgentState): boolean => state.link.kind === "ready";
export const isAgentBusy = (state: AgentState): boolean => state.activity.kind !== "idle";
/** Only the link blocks input: the chat queues messages sent while a turn runs. */
export const isInputBlocked = (state: AgentState): boolean => !isReady(state);

export interface AgentStateSnapshot {
  state: AgentState;
  primaryLabel: PrimaryAgentLabel;
  ready: boolean;
  agentBusy: boolean;
  inputBlocked: boolean;
}

export function snapshotOf(input: DeriveAgentStateInput): AgentStateSnapshot {
  const state = deriveAgentState(input);
  return {
    state,
    primaryLabel: primary(state),
    ready: isReady(state),
    agentBusy: isAgentBusy(state),
    inputBlocked: isInputBlocked(state),
  };
}
