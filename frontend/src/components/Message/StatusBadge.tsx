import { statusLabel, type CardTone, type DotTone } from "./card-rules";

export function StatusBadge({ status, tone }: { status: string; tone: CardTone }) {
  return (
    <span className={`qv-card-badge qv-tone--${tone}`} data-status={status}>
      {statusLabel(status)}
    </span>
  );
}

export function StepDot({ tone, pulsing }: { tone: DotTone; pulsing: boolean }) {
  return (
    <span
      className={`qv-card-dot qv-tone--${tone}${pulsing ? " qv-card-dot--pulse" : ""}`}
      aria-hidden="true"
    />
  );
}
