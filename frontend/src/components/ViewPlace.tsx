import "./ViewPlace.css";

/**
 * Where a view of its own module appears in the frame. It holds nothing until that view is part
 * of the page; the frame already routes to it.
 */
export function ViewPlace({ view, label }: { view: string; label: string }) {
  return <section className="qv-view-place" data-view={view} aria-label={label} />;
}

/** A line centred in its area, for the frame's waiting states. */
export function CenteredLine({ text }: { text: string }) {
  return (
    <div className="qv-centered-line" role="status">
      {text}
    </div>
  );
}
