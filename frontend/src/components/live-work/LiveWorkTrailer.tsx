// What the agent does on this machine before the first words of its reply: the "now" line, the
// counters, the files it edits, its latest actions and, on demand, the work notes.
import { useLingui } from "@lingui/react/macro";
import { useState } from "react";
import { useWorkTrailerState } from "../../hooks/use-work-trailer-state";
import { basename } from "../../lib/tool-display/tool-humanize";
import type { WorkTrailerState } from "../../lib/work-trailer/work-trailer-state";
import "./LiveWork.css";
import { ActionRow } from "./ActionRow";
import { fileEditChip, foldedSummary } from "./trailer-texts";
import { TrailerDetails } from "./TrailerDetails";
import { useElapsed } from "./use-elapsed";

const SHOWN_ACTIONS = 3;

export interface LiveWorkTrailerProps {
  /** When the reply started, ms since the epoch. */
  startedAt: number;
}

function NowLine({ state, startedAt }: { state: WorkTrailerState; startedAt: number }) {
  const { t } = useLingui();
  const elapsed = useElapsed(startedAt);
  const { summary } = state;
  const blocked = summary.failedTools > 0;
  return (
    <div className={`qv-work-now${blocked ? " qv-work-now--blocked" : ""}`}>
      <span className="qv-work-dot" aria-hidden="true" />
      <div className="qv-work-now__text">
        <div className="qv-work-now__head">
          <span className="qv-work-now__state">
            {blocked ? t`Agent blocked` : t`Agent working`}
          </span>
          <span className="qv-work-live">{t`Live`}</span>
          <span className="qv-work-now__status">{state.status}</span>
        </div>
        {state.detail !== undefined && <p className="qv-work-now__detail">{state.detail}</p>}
      </div>
      <div className="qv-work-now__side">
        <span>{elapsed}</span>
        {summary.activeTools > 0 && <span>{summary.activeTools} ↻</span>}
        {summary.completedTools > 0 && <span>{summary.completedTools} ✓</span>}
        {summary.failedTools > 0 && <span className="qv-work-failed">{summary.failedTools} ✕</span>}
      </div>
    </div>
  );
}

export function LiveWorkTrailer({ startedAt }: LiveWorkTrailerProps) {
  const { i18n, t } = useLingui();
  const state = useWorkTrailerState();
  const [detailsOpen, setDetailsOpen] = useState(false);
  const { counters, fileEdits, recentActions, insights, summary } = state;
  const hasDetails =
    insights.length > 0 || recentActions.length > SHOWN_ACTIONS || summary.totalTools > 0;
  const folded = foldedSummary(i18n, summary.totalTools, summary.filesTouched, insights.length);

  return (
    <section className="qv-work-trailer" aria-label={t`Live work`}>
      <NowLine state={state} startedAt={startedAt} />
      {counters.length > 0 && (
        <ul className="qv-work-counters">
          {counters.map((counter) => (
            <li key={counter.tone} className={`qv-work-counter qv-work-counter--${counter.tone}`}>
              {counter.count} {counter.label}
            </li>
          ))}
        </ul>
      )}
      {fileEdits.length > 0 && (
        <ul className="qv-work-files">
          {fileEdits.map((edit) => (
            <li key={edit.path} className="qv-work-file">
              <span className="qv-work-file__name">{basename(edit.path)}</span>
              <span className="qv-work-file__path" title={edit.path}>
                {edit.path}
              </span>
              <span className={`qv-work-chip${edit.verified ? " qv-work-chip--verified" : ""}`}>
                {fileEditChip(i18n, edit)}
              </span>
            </li>
          ))}
        </ul>
      )}
      {recentActions.length > 0 && (
        <ul className="qv-work-actions">
          {recentActions.slice(0, SHOWN_ACTIONS).map((action) => (
            <ActionRow key={action.id} action={action} />
          ))}
        </ul>
      )}
      {hasDetails && (
        <>
          <button
            type="button"
            className="qv-work-disclosure"
            aria-expanded={detailsOpen}
            onClick={() => setDetailsOpen(!detailsOpen)}
          >
            {detailsOpen ? t`Hide details` : t`Show details`}
            {!detailsOpen && folded !== "" && (
              <span className="qv-work-disclosure__folded">{folded}</span>
            )}
          </button>
          {detailsOpen && (
            <TrailerDetails state={state} earlier={recentActions.slice(SHOWN_ACTIONS)} />
          )}
        </>
      )}
    </section>
  );
}
