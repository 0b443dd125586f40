// The trailer's opened details: the tool figures, the work notes and the earlier actions.
import { useLingui } from "@lingui/react/macro";
import type { RecentWorkItem } from "../../lib/work-trailer/build-insights";
import type { WorkTrailerState } from "../../lib/work-trailer/work-trailer-state";
import { ActionRow } from "./ActionRow";

function Figure({
  label,
  value,
  highlight,
}: {
  label: string;
  value: number;
  highlight?: boolean;
}) {
  return (
    <div className={`qv-work-figure${highlight === true ? " qv-work-figure--highlight" : ""}`}>
      <span className="qv-work-figure__value">{value}</span>
      <span className="qv-work-figure__label">{label}</span>
    </div>
  );
}

export function TrailerDetails({
  state,
  earlier,
}: {
  state: WorkTrailerState;
  earlier: readonly RecentWorkItem[];
}) {
  const { t } = useLingui();
  const { summary, insights } = state;
  return (
    <div className="qv-work-details">
      <div className="qv-work-figures">
        <Figure label={t`tools`} value={summary.totalTools} />
        <Figure label={t`active`} value={summary.activeTools} highlight={summary.activeTools > 0} />
        <Figure label={t`done`} value={summary.completedTools} />
        <Figure label={t`failed`} value={summary.failedTools} highlight={summary.failedTools > 0} />
        <Figure label={t`files touched`} value={summary.filesTouched} />
      </div>
      {insights.length > 0 && (
        <>
          <h3 className="qv-work-details__heading">{t`Work notes`}</h3>
          <ul className="qv-work-notes">
            {insights.map((note) => (
              <li
                key={`${note.label}:${note.detail}`}
                className={`qv-work-note qv-work-note--${note.tone}`}
              >
                <div className="qv-work-note__head">
                  <span className="qv-work-note__label">{note.label}</span>
                  <span className="qv-work-note__source">
                    {note.source === "agent" ? t`agent signal` : t`runtime evidence`}
                  </span>
                </div>
                <p className="qv-work-note__detail">{note.detail}</p>
                {note.rationale !== undefined && (
                  <p className="qv-work-note__rationale">{note.rationale}</p>
                )}
                {note.evidence !== undefined && (
                  <p className="qv-work-note__evidence">{note.evidence}</p>
                )}
              </li>
            ))}
          </ul>
        </>
      )}
      {earlier.length > 0 && (
        <>
          <h3 className="qv-work-details__heading">{t`Earlier activity`}</h3>
          <ul className="qv-work-actions">
            {earlier.map((action) => (
              <ActionRow key={action.id} action={action} />
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
