// The one-line rail above a reply that is streaming: whether the agent works or is blocked, what
// it does now, its tool counts and the time it has been running.
import { useWorkTrailerState } from "../../hooks/use-work-trailer-state";
import "./LiveWork.css";
import { useElapsed } from "./use-elapsed";

export interface LiveWorkRailProps {
  /** When the reply started, ms since the epoch. */
  startedAt: number;
}

export function LiveWorkRail({ startedAt }: LiveWorkRailProps) {
  const { status, summary } = useWorkTrailerState();
  const elapsed = useElapsed(startedAt);
  const blocked = summary.failedTools > 0;
  return (
    <div className={`qv-work-rail${blocked ? " qv-work-rail--blocked" : ""}`} role="status">
      <span className="qv-work-dot" aria-hidden="true" />
      <span className="qv-work-rail__state">{blocked ? "Agent blocked" : "Agent working"}</span>
      <span className="qv-work-rail__status">{status}</span>
      {summary.totalTools > 0 && (
        <span className="qv-work-rail__counts">
          {summary.activeTools > 0 ? `${summary.activeTools} ↻` : `${summary.completedTools} ✓`}
          {summary.failedTools > 0 && ` ${summary.failedTools} ✕`}
        </span>
      )}
      <span className="qv-work-rail__elapsed">{elapsed}</span>
    </div>
  );
}
