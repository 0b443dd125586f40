// The "Activity" strip above the chat's messages: how many records the run has, how many failed,
// and what the run does now; its details open in a floating panel. Not drawn for a conversation
// without records.
import { plural } from "@lingui/core/macro";
import { useLingui } from "@lingui/react/macro";
import { useMemo, useRef } from "react";
import { activityInScope } from "../../lib/activity/activity-status";
import { summarizeFeed } from "../../lib/activity/feed-summary";
import { useActivityStore } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import "./ActivityFeed.css";
import { RunDetailsPanel } from "./RunDetailsPanel";
import { useFeedOpenState } from "./use-feed-open-state";

export function ActivityFeed() {
  const { t } = useLingui();
  const items = useActivityStore((state) => state.items);
  const conversationId = useSessionStore((state) => state.conversationId);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const scoped = useMemo(() => activityInScope(items, conversationId), [items, conversationId]);
  const summary = useMemo(() => summarizeFeed(scoped), [scoped]);
  const { open, setOpen } = useFeedOpenState(conversationId, runtimeSessionId, summary.failedCount);
  const header = useRef<HTMLButtonElement>(null);

  if (scoped.length === 0) return null;
  return (
    <div className={`qv-activity-feed qv-activity-feed--${summary.tone}`}>
      <button
        ref={header}
        type="button"
        className="qv-activity-feed__header"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <span className="qv-activity-feed__chevron" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
        <span className="qv-activity-feed__label">{t`Activity`}</span>
        <span className="qv-activity-feed__count">{summary.count}</span>
        {summary.failedCount > 0 && (
          <span className="qv-activity-feed__failed">
            {t({ message: plural(summary.failedCount, { one: "# failed", other: "# failed" }) })}
          </span>
        )}
        <span className="qv-activity-feed__summary" title={summary.text}>
          {summary.text}
        </span>
        <span className="qv-activity-feed__details">{t`Details`}</span>
      </button>
      {open && (
        <RunDetailsPanel
          anchor={header}
          entities={scoped}
          summary={summary.text}
          onClose={() => setOpen(false)}
        />
      )}
    </div>
  );
}
