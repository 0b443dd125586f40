import { StatusDot } from "@quorvantel/shared-ui";
import "./UnavailableState.css";

/** A status card shown instead of a feature this session cannot use. */
export function UnavailableState({
  title,
  reason,
  description,
  className,
}: {
  title: string;
  reason?: string;
  description?: string;
  className?: string;
}) {
  return (
    <section className={`qv-unavailable ${className ?? ""}`} role="status">
      <header className="qv-unavailable__head">
        <StatusDot tone="idle" />
        <span className="qv-unavailable__title">{title}</span>
        <span className="qv-unavailable__label">Unsupported on Desktop</span>
      </header>
      {description !== undefined && <p className="qv-unavailable__description">{description}</p>}
      <p className="qv-unavailable__detail">{reason ?? "Not available for this client."}</p>
    </section>
  );
}
