// The sidebar's card of what the conductor's suggestions saved over the last week or month.
import { useState } from "react";
import { useConductorSavings } from "../../hooks/use-conductor-savings";
import { formatSavingsUsd } from "../../lib/conductor/money";
import { useConductorStore, type SavingsSummary } from "../../stores/conductor-store";
import "./conductor.css";

const WINDOWS = [7, 30] as const;
const ID_PREFIX_LENGTH = 8;

function TopSavings({ rows }: { rows: SavingsSummary["topSavings"] }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className="qv-conductor-savings__toggle"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        {open ? "Hide top conversations" : "Show top conversations"}
      </button>
      {open && (
        <ul className="qv-conductor-savings__rows">
          {rows.map((row) => (
            <li key={row.conversationId} className="qv-conductor-savings__row">
              <span className="qv-conductor-savings__title">
                {row.title ?? row.conversationId.slice(0, ID_PREFIX_LENGTH)}
              </span>
              <span>{formatSavingsUsd(row.savingsUSD)}</span>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

export function ConductorSavingsCard() {
  const [windowDays, setWindowDays] = useState<7 | 30>(7);
  useConductorSavings(windowDays);
  const enabled = useConductorStore((state) => state.enabled);
  const summary = useConductorStore((state) => state.savings);
  const loading = useConductorStore((state) => state.savingsLoading);
  if (!enabled) return null;
  if (summary === null) {
    return loading ? (
      <div
        className="qv-conductor-savings__placeholder"
        aria-busy="true"
        aria-label="Loading savings"
      />
    ) : null;
  }
  const count = summary.conversationCount;
  return (
    <section className="qv-conductor-savings" aria-label="Cost Conductor savings">
      <div className="qv-conductor-savings__head">
        <span className="qv-conductor__caption">Cost Conductor</span>
        <div className="qv-conductor-savings__windows">
          {WINDOWS.map((days) => (
            <button
              key={days}
              type="button"
              className="qv-conductor-savings__window"
              aria-pressed={windowDays === days}
              onClick={() => setWindowDays(days)}
            >
              {days}d
            </button>
          ))}
        </div>
      </div>
      <p className="qv-conductor-savings__headline">
        <strong>{formatSavingsUsd(summary.totalSavingsUSD)} saved</strong>{" "}
        {windowDays === 7 ? "this week" : "this month"}
      </p>
      <p className="qv-conductor-savings__line">
        {count} conversation{count === 1 ? "" : "s"} · vs. claude-opus-4-7 baseline
      </p>
      {summary.topSavings.length > 0 && <TopSavings rows={summary.topSavings} />}
    </section>
  );
}
