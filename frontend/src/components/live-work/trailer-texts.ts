// The trailer's texts that depend on counts or on a file edit's state.
import type { I18n } from "@lingui/core";
import { msg, plural } from "@lingui/core/macro";
import type { RecentWorkItem } from "../../lib/work-trailer/build-insights";
import type { FileEditPreview } from "../../lib/work-trailer/work-helpers";
import { formatDuration } from "../../lib/work-trailer/work-time";

/** The chip of a file edit row: its line counts and status, or what is still unknown. */
export function fileEditChip(i18n: I18n, edit: FileEditPreview): string {
  const counts = [
    edit.additions !== null && edit.additions !== 0 ? `+${edit.additions}` : null,
    edit.deletions !== null && edit.deletions !== 0 ? `-${edit.deletions}` : null,
  ].filter((part) => part !== null);
  if (counts.length > 0) {
    const clipped = edit.truncated ? ` ${i18n._(msg`preview clipped`)}` : "";
    return `${counts.join(" ")} ${edit.status}${clipped}`;
  }
  if (edit.verified) return i18n._(msg`0 line changes ${edit.status}`);
  if (edit.status === "editing") return i18n._(msg`editing`);
  return i18n._(msg`${edit.status} · diff pending`);
}

/** A recent action's chip: its duration, else its status in words. */
export function actionChip(i18n: I18n, action: RecentWorkItem): string {
  const duration = formatDuration(action.executionTimeMs);
  if (duration !== null) return duration;
  if (action.status === "running") return i18n._(msg`running`);
  if (action.status === "failed") return i18n._(msg`failed`);
  return i18n._(msg`done`);
}

/** The folded summary of the details: "3 tools · 1 file · 2 notes", the zero parts left out. */
export function foldedSummary(i18n: I18n, tools: number, files: number, notes: number): string {
  return [
    tools > 0 ? i18n._(msg({ message: plural(tools, { one: "# tool", other: "# tools" }) })) : null,
    files > 0 ? i18n._(msg({ message: plural(files, { one: "# file", other: "# files" }) })) : null,
    notes > 0 ? i18n._(msg({ message: plural(notes, { one: "# note", other: "# notes" }) })) : null,
  ]
    .filter((part) => part !== null)
    .join(" · ");
}

export const ACTION_GLYPHS: Record<RecentWorkItem["status"], string> = {
  running: "↻",
  failed: "✕",
  completed: "✓",
};
