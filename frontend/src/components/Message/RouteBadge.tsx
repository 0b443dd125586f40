import { routeLabel, surfaceLabel, workflowPhaseLabel } from "../../lib/labels";
import type { TimelineRouting } from "../../lib/timeline-types";

/** The labels of a finished reply's routing: one chip of the known words, one of the tier. */
export function routeBadgeParts(routing: TimelineRouting | undefined): {
  route: string;
  tier: string | null;
  reason: string | null;
} | null {
  if (routing === undefined) return null;
  const route = [
    surfaceLabel(routing.surfaceMode),
    routeLabel(routing.executionRoute),
    workflowPhaseLabel(routing.workflowPhase),
  ]
    .filter((label) => label !== undefined)
    .join(" · ");
  const tier = routing.modelTier === undefined ? null : `${routing.modelTier} tier`;
  const reason =
    routing.routingReason === undefined || routing.routingReason === ""
      ? null
      : routing.routingReason;
  if (route === "" && tier === null && reason === null) return null;
  return { route, tier, reason };
}

export function RouteBadge({ routing }: { routing: TimelineRouting | undefined }) {
  const parts = routeBadgeParts(routing);
  if (parts === null) return null;
  return (
    <div className="qv-route-badge" title={parts.reason ?? undefined}>
      {parts.route !== "" && <span className="qv-chip">{parts.route}</span>}
      {parts.tier !== null && <span className="qv-chip">{parts.tier}</span>}
    </div>
  );
}
