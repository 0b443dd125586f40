// The gateway's aggregated activity list as one card: a line per item, marked by its status.
import { useLingui } from "@lingui/react/macro";
import { memo } from "react";
import type { ActivityItemStatus, ActivityUpdateActivity } from "../../lib/activity/activity-types";
import { ActivityCard, type ActivityTone } from "./ActivityCard";

const GLYPHS: Record<ActivityItemStatus, string> = {
  pending: "·",
  in_progress: "…",
  completed: "✓",
  failed: "✕",
  cancelled: "–",
};

function toneOf({ items }: ActivityUpdateActivity): ActivityTone {
  if (items.some((item) => item.status === "failed")) return "danger";
  if (items.some((item) => item.status === "in_progress")) return "active";
  if (items.length > 0 && items.every((item) => item.status === "completed")) return "success";
  return "neutral";
}

export const ActivityUpdateCard = memo(function ActivityUpdateCard({
  update,
}: {
  update: ActivityUpdateActivity;
}) {
  const { t } = useLingui();
  return (
    <ActivityCard
      badge={t`Activity`}
      title={update.title ?? update.requestId}
      tone={toneOf(update)}
    >
      <ul className="qv-activity-items">
        {update.items.map((item) => (
          <li key={item.id} className={`qv-activity-item qv-activity-item--${item.status}`}>
            <span className="qv-activity-item__glyph" aria-hidden="true">
              {GLYPHS[item.status]}
            </span>
            {item.label}
          </li>
        ))}
      </ul>
    </ActivityCard>
  );
});
