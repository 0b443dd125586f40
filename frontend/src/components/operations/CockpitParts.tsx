// The pieces every section of the operations views is made of: panels, tone dots, counters and
// empty states.
import { StatusDot } from "@quorvantel/shared-ui";
import type { ReactNode } from "react";
import type { Tone } from "./tones";

/** The tone's dot, with the tone in a data attribute that tests and styles read. */
export function ToneDot({ tone }: { tone: Tone }) {
  return (
    <span className="qv-ops-dot" data-tone={tone}>
      <StatusDot tone={tone} />
    </span>
  );
}

export function CockpitPanel({
  title,
  meta,
  anchor,
  className,
  children,
}: {
  title: string;
  meta?: string;
  /** The element id counters scroll to. */
  anchor?: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <section
      className={className === undefined ? "qv-ops-panel" : `qv-ops-panel ${className}`}
      aria-label={title}
      {...(anchor !== undefined ? { id: anchor } : {})}
    >
      <header className="qv-ops-panel__header">
        <h3 className="qv-ops-panel__title">{title}</h3>
        {meta !== undefined && <span className="qv-ops-panel__meta">{meta}</span>}
      </header>
      {children}
    </section>
  );
}

export function EmptyState({ title, detail }: { title: string; detail: string }) {
  return (
    <div className="qv-ops-empty">
      <p className="qv-ops-empty__title">{title}</p>
      <p className="qv-ops-empty__detail">{detail}</p>
    </div>
  );
}

export function ErrorBox({ text }: { text: string }) {
  return (
    <p className="qv-ops-error" role="alert">
      {text}
    </p>
  );
}

/**
 * A labelled figure. With `onJump` and a value above zero it is a button that brings its
 * section into view; a zero is plain text with no tooltip.
 */
export function Counter({
  label,
  value,
  tone,
  onJump,
}: {
  label: string;
  value: number;
  tone: Tone;
  onJump?: () => void;
}) {
  const body = (
    <>
      <span className="qv-ops-counter__value">{value}</span>
      <span className="qv-ops-counter__label">{label}</span>
    </>
  );
  if (onJump !== undefined && value > 0) {
    return (
      <button
        type="button"
        className="qv-ops-counter"
        data-tone={tone}
        title={`Jump to ${label.toLowerCase()}`}
        onClick={onJump}
      >
        {body}
      </button>
    );
  }
  return (
    <div className="qv-ops-counter" data-tone={tone}>
      {body}
    </div>
  );
}

/**
 * Where a section of a later module goes. It shows nothing, so that no figure or list is made
 * up before the store behind it exists.
 */
export function CockpitPlace({ name }: { name: string }) {
  return <div className="qv-ops-place" data-cockpit-place={name} hidden />;
}
