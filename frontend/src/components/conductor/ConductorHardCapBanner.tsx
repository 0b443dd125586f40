// Shown above the input while the gateway reports a spend cap blocking turns.
import { formatCapCents } from "../../lib/conductor/money";
import type { HardCapState } from "../../stores/conductor-store";

/** Which cap the state says is exceeded: the session's first, then the day's. */
export function hardCapHeadline(state: HardCapState): string {
  if (state.sessionCapCents !== null && state.sessionUsedCents > state.sessionCapCents) {
    return "Session cap exceeded";
  }
  if (state.dailyCapCents !== null && state.dailyUsedCents > state.dailyCapCents) {
    return "Daily cap exceeded";
  }
  return "Cost cap exceeded";
}

export function ConductorHardCapBanner({
  state,
  onDismiss,
}: {
  state: HardCapState;
  onDismiss: () => void;
}) {
  const session = `${formatCapCents(state.sessionUsedCents)} / ${formatCapCents(state.sessionCapCents)}`;
  const daily = `${formatCapCents(state.dailyUsedCents)} / ${formatCapCents(state.dailyCapCents)}`;
  return (
    <div className="qv-conductor-cap" role="alert" aria-label="Cost Conductor hard-cap exceeded">
      <div className="qv-conductor-cap__text">
        <span className="qv-conductor__caption">Cost Conductor</span>
        <strong className="qv-conductor-cap__headline">{hardCapHeadline(state)}</strong>
        <span className="qv-conductor-cap__usage">
          Session {session} · Daily {daily}
        </span>
      </div>
      <button
        type="button"
        className="qv-conductor__button"
        aria-label="Dismiss hard cap banner"
        onClick={onDismiss}
      >
        Dismiss
      </button>
    </div>
  );
}
