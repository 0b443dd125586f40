// "Recent activity": the conversation's latest plans, cascade steps and flows, tool calls and
// activity lists.
import { useMemo } from "react";
import { activityRow, recentActivity } from "./activity-rows";
import { inConversation } from "./scope";
import { useActivityStore } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import { CockpitPanel, EmptyState, ToneDot } from "./CockpitParts";

export function RecentActivityPanel() {
  const conversationId = useSessionStore((state) => state.conversationId);
  const items = useActivityStore((state) => state.items);
  const total = useMemo(
    () => inConversation(items, conversationId).length,
    [items, conversationId],
  );
  const rows = useMemo(
    () => recentActivity(items, conversationId).map(activityRow),
    [items, conversationId],
  );
  return (
    <CockpitPanel title="Recent activity" meta={`${total} entries`}>
      {rows.length === 0 ? (
        <EmptyState
          title="No recent activity"
          detail="Plan steps, cascade flows, and tool calls for this conversation will surface here."
        />
      ) : (
        <ul className="qv-ops-list">
          {rows.map((row) => (
            <li key={row.id} className="qv-ops-row" data-tone={row.tone}>
              <ToneDot tone={row.tone} />
              <div className="qv-ops-row__body">
                <div className="qv-ops-row__line">
                  <span className="qv-ops-row__label">{row.label}</span>
                  <span className="qv-ops-row__time">{row.time}</span>
                </div>
                {row.detail !== undefined && <p className="qv-ops-row__detail">{row.detail}</p>}
              </div>
            </li>
          ))}
        </ul>
      )}
    </CockpitPanel>
  );
}
