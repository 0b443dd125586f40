// The cockpit's head: what the page is, whether tools can run now, and the last runtime error.
import { GATEWAY_HTTP } from "../../config/build-constants";
import { runtimePill } from "./runtime-pill";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { ToneDot } from "./CockpitParts";

export function CockpitHeader() {
  const status = useConnectionStore((state) => state.status);
  const runtimeState = useConnectionStore((state) => state.runtimeState);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const pill = runtimePill({ status, runtimeState, runtimeSessionId }, GATEWAY_HTTP);
  return (
    <header className="qv-ops-head">
      <div>
        <span className="qv-ops-head__section">Agents</span>
        <h2 className="qv-ops-head__title">Agent cockpit</h2>
        <p className="qv-ops-head__lead">
          Background agents, approvals, checkpoints, terminal output, change review, and preview
          runtimes — everything you spawn or monitor for this Desktop session lives here.
        </p>
      </div>
      <span className="qv-ops-pill" data-tone={pill.tone} title={pill.tooltip} role="status">
        <ToneDot tone={pill.tone} />
        {pill.text}
      </span>
    </header>
  );
}

/** The connection store's error line, until the user dismisses it. */
export function RuntimeErrorBanner() {
  const lastError = useConnectionStore((state) => state.lastError);
  if (lastError === null || lastError === "") return null;
  return (
    <div className="qv-ops-banner" role="alert">
      <span>{lastError}</span>
      <button
        type="button"
        className="qv-button"
        onClick={() => useConnectionStore.getState().setError(null)}
      >
        Dismiss
      </button>
    </div>
  );
}
