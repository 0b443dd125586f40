// One tool call in the run details: what it does in plain words, its status, its error, and
// while it has not completed, its raw arguments folded away.
import { useLingui } from "@lingui/react/macro";
import { memo } from "react";
import { parseToolArgsPreview, prettyToolPayload } from "../../lib/tool-display/tool-display";
import { displayOfTool } from "../../lib/work-trailer/work-helpers";
import type { ToolActivity } from "../../lib/activity/activity-types";
import { ActivityCard, type ActivityTone } from "./ActivityCard";

const RAW_LIMIT = 900;
const TONES: Record<ToolActivity["status"], ActivityTone> = {
  running: "active",
  completed: "success",
  failed: "danger",
};

/** The display's raw value, else the arguments as given when they are not JSON, else pretty. */
function rawText(tool: ToolActivity, rawValue: string | undefined): string | undefined {
  if (rawValue !== undefined) return rawValue;
  const args = parseToolArgsPreview(tool.argsPreview);
  if (args === undefined) return tool.argsPreview;
  return prettyToolPayload(args, RAW_LIMIT);
}

export const ToolEventCard = memo(function ToolEventCard({ tool }: { tool: ToolActivity }) {
  const { t } = useLingui();
  const display = displayOfTool(tool);
  const chipLabels: Record<ToolActivity["status"], string> = {
    running: t`running`,
    completed: t`completed`,
    failed: t`failed`,
  };
  const raw = tool.status === "completed" ? undefined : rawText(tool, display.rawValue);
  // A failed call's detail is its error text, which the error line shows already.
  const detail = display.detail === tool.errorMessage ? undefined : display.detail;
  return (
    <ActivityCard
      badge={t`Tool`}
      title={display.title}
      chip={{ label: chipLabels[tool.status], tone: TONES[tool.status] }}
      {...(detail === undefined ? {} : { detail })}
      {...(tool.errorMessage === undefined ? {} : { error: tool.errorMessage })}
    >
      {raw !== undefined && (
        <details className="qv-activity-card__raw">
          <summary>{t`Raw`}</summary>
          <pre>{raw}</pre>
        </details>
      )}
    </ActivityCard>
  );
});
