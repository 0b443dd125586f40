import { StatusDot, type StatusTone } from "@quorvantel/shared-ui";
import {
  useConnectionStore,
  type ConnectionStatus,
  type RuntimeConnectionState,
} from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";

export interface SnapshotInput {
  status: ConnectionStatus;
  runtimeState: RuntimeConnectionState;
  lastError: string | null;
  runtimeSessionId: string | null;
  conversationId: string | null;
}

export interface SnapshotFact {
  label: string;
  value: string;
  tone?: StatusTone;
  mono?: boolean;
}

const GATEWAY_TEXTS: Partial<Record<ConnectionStatus, string>> = {
  connected: "Connected",
  connecting: "Connecting",
  reconnecting: "Reconnecting",
};

function gatewayTone({ status, lastError }: SnapshotInput): StatusTone {
  if (lastError !== null && status !== "connected") return "error";
  if (status === "connected") return "ready";
  return status === "connecting" || status === "reconnecting" ? "wait" : "idle";
}

/** The four facts of the diagnostics snapshot. */
export function snapshotFacts(input: SnapshotInput): SnapshotFact[] {
  const runtimeReady = input.runtimeState === "ready" && input.runtimeSessionId !== null;
  return [
    {
      label: "Gateway",
      value: GATEWAY_TEXTS[input.status] ?? "Disconnected",
      tone: gatewayTone(input),
    },
    {
      label: "Workspace runtime",
      value: runtimeReady
        ? "Ready"
        : input.runtimeState === "awaiting_handshake"
          ? "Awaiting handshake"
          : "Not ready",
      tone: runtimeReady ? "ready" : "wait",
    },
    { label: "Conversation", value: input.conversationId ?? "New conversation", mono: true },
    {
      label: "Target session",
      value: input.runtimeSessionId ?? "Waiting for hello_ack",
      mono: true,
    },
  ];
}

/** What is live on this desktop session: the link, the runtime, the conversation. Read-only. */
export function SystemSnapshot() {
  const status = useConnectionStore((state) => state.status);
  const runtimeState = useConnectionStore((state) => state.runtimeState);
  const lastError = useConnectionStore((state) => state.lastError);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const conversationId = useSessionStore((state) => state.conversationId);
  const facts = snapshotFacts({
    status,
    runtimeState,
    lastError,
    runtimeSessionId,
    conversationId,
  });
  return (
    <div className="qv-snapshot" aria-label="System snapshot">
      <dl className="qv-snapshot__grid">
        {facts.map((fact) => (
          <div key={fact.label} className="qv-snapshot__fact" data-fact={fact.label}>
            <dt className="qv-snapshot__label">{fact.label}</dt>
            <dd
              className={`qv-snapshot__value${fact.mono === true ? " qv-snapshot__value--mono" : ""}`}
              title={fact.value}
              {...(fact.tone !== undefined && { "data-tone": fact.tone })}
            >
              {fact.tone !== undefined && <StatusDot tone={fact.tone} />}
              <span>{fact.value}</span>
            </dd>
          </div>
        ))}
      </dl>
      {lastError !== null && (
        <div className="qv-snapshot__error" role="alert">
          {lastError}
        </div>
      )}
    </div>
  );
}
