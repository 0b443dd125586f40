import "./StatusDot.css";

export type StatusTone = "ready" | "wait" | "idle" | "error";

/** A small coloured dot for a state; the text beside it says what the state is. */
export function StatusDot({ tone }: { tone: StatusTone }) {
  return <span className={`qv-status-dot qv-status-dot--${tone}`} aria-hidden="true" />;
}
