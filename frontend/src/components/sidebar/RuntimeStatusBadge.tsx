import { StatusDot, type StatusTone } from "@quorvantel/shared-ui";
import { useAgentState } from "../../hooks/use-agent-state";
import type { LinkKind } from "../../lib/agent-state";
import { useCapabilityStore } from "../../stores/capability-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";

interface StatusLine {
  text: string;
  tone: StatusTone;
}

export interface RuntimeStatusInput {
  link: LinkKind;
  lastError: string | null;
  capabilitiesHydrated: boolean;
}

const GATEWAY_BY_LINK: Record<LinkKind, StatusLine> = {
  ready: { text: "Online", tone: "ready" },
  connecting: { text: "Connecting…", tone: "wait" },
  reconnecting: { text: "Reconnecting…", tone: "wait" },
  "handshake-pending": { text: "Online", tone: "ready" },
  offline: { text: "Offline", tone: "idle" },
};

/** The panel's three lines: the headline, the gateway row and the runtime row. */
export function runtimeStatus({ link, lastError, capabilitiesHydrated }: RuntimeStatusInput) {
  const ready = link === "ready";
  const gateway: StatusLine =
    lastError !== null && !ready ? { text: "Error", tone: "error" } : GATEWAY_BY_LINK[link];
  let runtime: StatusLine;
  if (ready && capabilitiesHydrated) runtime = { text: "Ready", tone: "ready" };
  else if (link === "handshake-pending") {
    runtime = { text: "Waiting for runtime handshake", tone: "wait" };
  } else if (ready) runtime = { text: "Hydrating capabilities…", tone: "wait" };
  else runtime = { text: "Not ready yet", tone: "idle" };

  let headline: StatusLine;
  if (ready && capabilitiesHydrated) headline = { text: "Standalone", tone: "ready" };
  else if (gateway.tone === "error") headline = { text: "Gateway error", tone: "error" };
  else if (gateway.tone === "idle" && runtime.tone === "idle") {
    headline = { text: "Desktop disconnected", tone: "idle" };
  } else if (runtime.tone === "wait") headline = { text: "Connecting desktop…", tone: "wait" };
  else if (gateway.tone === "wait") headline = { text: "Connecting to gateway…", tone: "wait" };
  else headline = { text: "Connecting desktop…", tone: "wait" };
  return { headline, gateway, runtime };
}

function Row({ label, line }: { label: string; line: StatusLine }) {
  return (
    <div className="qv-status-panel__row">
      <span className="qv-status-panel__label">{label}</span>
      <span className="qv-status-panel__value">
        <StatusDot tone={line.tone} />
        {line.text}
      </span>
    </div>
  );
}

/** The desktop's link and runtime state, as the settings page shows it. */
export function RuntimeStatusBadge() {
  const link = useAgentState().state.link.kind;
  const lastError = useConnectionStore((state) => state.lastError);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const capabilitiesHydrated = useCapabilityStore((state) => state.hydrated);
  const { headline, gateway, runtime } = runtimeStatus({ link, lastError, capabilitiesHydrated });

  return (
    <section className="qv-status-panel" aria-label="Desktop status">
      <header className="qv-status-panel__header">
        <span className="qv-status-panel__title">Desktop status</span>
        <span className="qv-status-panel__side">Desktop</span>
      </header>
      <p className="qv-status-panel__headline">
        <StatusDot tone={headline.tone} />
        {headline.text}
      </p>
      <Row label="Gateway" line={gateway} />
      <Row label="Workspace runtime" line={runtime} />
      {runtimeSessionId !== null && (
        <div className="qv-status-panel__row">
          <span className="qv-status-panel__label">Session</span>
          <span className="qv-status-panel__value qv-status-panel__mono" title={runtimeSessionId}>
            {runtimeSessionId}
          </span>
        </div>
      )}
    </section>
  );
}
