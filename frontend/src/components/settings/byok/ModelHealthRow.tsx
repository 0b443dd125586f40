import type { ModelHealthEntry } from "../../../stores/byok-store";
import {
  healthAgeText,
  healthBadge,
  healthBadgeKind,
  healthFailureAlert,
} from "./byok-panel-rules";

/** The last live probe of a model: its badge, how long ago, the HTTP status, and clearing it. */
export function ModelHealthRow({
  model,
  entry,
  now,
  onClear,
}: {
  model: string;
  entry: ModelHealthEntry;
  now: number;
  onClear: () => void;
}) {
  const kind = healthBadgeKind(entry, now);
  const { icon, label } = healthBadge(kind);
  return (
    <div className="qv-byok__health" data-health={kind}>
      <span
        className={`qv-byok__badge qv-byok__badge--${kind}`}
        aria-label={`Health for ${model}: ${label}`}
      >
        <span aria-hidden="true">{icon}</span> {label}
      </span>
      <span className="qv-byok__side">tested {healthAgeText(entry.lastChecked, now)}</span>
      {entry.statusCode !== undefined && (
        <span className="qv-byok__side">· HTTP {entry.statusCode}</span>
      )}
      <button type="button" className="qv-link-button" onClick={onClear}>
        Clear
      </button>
    </div>
  );
}

/** The warning shown for the active provider's model whose last check failed. */
export function ModelFailureAlert({ entry }: { entry: ModelHealthEntry }) {
  const alert = healthFailureAlert(entry);
  if (alert === null) return null;
  return (
    <div className="qv-byok__alert" role="alert">
      {alert.text}
      {alert.providerSaid !== undefined && (
        <>
          {" "}
          Provider said: <q>{alert.providerSaid}</q>
        </>
      )}
    </div>
  );
}
