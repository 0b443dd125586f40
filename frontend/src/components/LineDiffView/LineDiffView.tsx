// A line diff of two texts as a table for previews of a file change: changed lines with a few
// unchanged ones around them, the rest folded, and at most `cap` rows drawn.
import { useMemo, type ReactNode } from "react";
import {
  collapseUnchanged,
  computeLineDiff,
  isDiffLine,
  type DiffEntry,
} from "../../lib/line-diff";
import "./LineDiffView.css";

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;
const MARKERS = { add: "+", remove: "−", keep: " " } as const;

function Row({ entry }: { entry: DiffEntry }): ReactNode {
  if (!isDiffLine(entry)) {
    return (
      <tr className="qv-line-diff__hunk">
        <td colSpan={3}>{`… ${plural(entry.keptLines, "unchanged line")}`}</td>
      </tr>
    );
  }
  return (
    <tr className={`qv-line-diff__row qv-line-diff__row--${entry.op}`}>
      <td className="qv-line-diff__number">{entry.beforeLine ?? "·"}</td>
      <td className="qv-line-diff__number">{entry.afterLine ?? "·"}</td>
      <td className="qv-line-diff__text">
        <span className="qv-line-diff__marker">{MARKERS[entry.op]}</span>
        {entry.text}
      </td>
    </tr>
  );
}

export function LineDiffView({
  before,
  after,
  cap = 120,
  context = 3,
}: {
  before: string;
  after: string;
  cap?: number;
  context?: number;
}): ReactNode {
  const entries = useMemo(
    () => collapseUnchanged(computeLineDiff(before, after), context),
    [before, after, context],
  );
  if (before === "" && after === "") {
    return <div className="qv-line-diff qv-line-diff--empty">(empty content)</div>;
  }
  const clipped = entries.length - cap;
  return (
    <table className="qv-line-diff">
      <tbody>
        {entries.slice(0, cap).map((entry, at) => (
          <Row key={at} entry={entry} />
        ))}
        {clipped > 0 && (
          <tr className="qv-line-diff__clipped">
            <td colSpan={3}>
              {`… ${plural(clipped, "more diff row")} (clipped to keep the card scannable)`}
            </td>
          </tr>
        )}
      </tbody>
    </table>
  );
}
