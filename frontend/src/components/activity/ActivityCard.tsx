// The frame every card of the run details shares: a badge, a one-line title, an optional status
// chip, detail line, body and error line. Gateway texts are shown as plain text.
import type { ReactNode } from "react";

export type ActivityTone = "neutral" | "active" | "success" | "danger" | "waiting" | "cancelled";

export interface ActivityCardProps {
  badge: string;
  title: string;
  chip?: { label: string; tone: ActivityTone };
  /** The card's own accent, for cards that carry no chip. */
  tone?: ActivityTone;
  detail?: string;
  error?: string;
  /** Draws the card in the cancelled palette, its title struck through. */
  cancelled?: boolean;
  children?: ReactNode;
}

export function ActivityCard(props: ActivityCardProps) {
  const { badge, title, chip, tone, detail, error, cancelled, children } = props;
  const look = cancelled === true ? "cancelled" : (tone ?? chip?.tone ?? "neutral");
  return (
    <article className={`qv-activity-card qv-activity-card--${look}`}>
      <header className="qv-activity-card__head">
        <span className="qv-activity-card__badge">{badge}</span>
        <span className="qv-activity-card__title" title={title}>
          {title}
        </span>
        {chip !== undefined && (
          <span className={`qv-activity-chip qv-activity-chip--${chip.tone}`}>{chip.label}</span>
        )}
      </header>
      {detail !== undefined && <p className="qv-activity-card__detail">{detail}</p>}
      {children}
      {error !== undefined && <p className="qv-activity-card__error">{error}</p>}
    </article>
  );
}
