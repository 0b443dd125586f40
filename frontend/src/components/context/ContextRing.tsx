import type { ContextUsage } from "../../stores/context-usage-store";
import { formatPercent, formatTokenCount, ringArcs, ringColour } from "./context-ring-arcs";
import "./ContextRing.css";

/** The accessible name of the ring's button. */
export function contextRingLabel(usage: ContextUsage): string {
  return (
    `Context window ${formatPercent(usage.percent)}% full, ${formatTokenCount(usage.usedTokens)}` +
    ` of ${formatTokenCount(usage.budgetTokens)} tokens used, ${usage.state}.`
  );
}

/** How full the model's context is: one arc per segment over a faint full circle. */
export function ContextRing({
  usage,
  diameter = 24,
  strokeWidth = 3,
  onActivate,
}: {
  usage: ContextUsage;
  diameter?: number;
  strokeWidth?: number;
  onActivate?: () => void;
}) {
  const radius = (diameter - strokeWidth) / 2;
  const circumference = 2 * Math.PI * radius;
  const centre = diameter / 2;
  const critical = usage.state === "critical";
  return (
    <button
      type="button"
      className="qv-context-ring"
      aria-label={contextRingLabel(usage)}
      onClick={onActivate}
    >
      <svg
        className={`qv-context-ring__svg${critical ? " qv-context-ring__svg--critical" : ""}`}
        width={diameter}
        height={diameter}
        viewBox={`0 0 ${diameter} ${diameter}`}
        aria-hidden="true"
      >
        <circle
          className="qv-context-ring__track"
          cx={centre}
          cy={centre}
          r={radius}
          fill="none"
          strokeWidth={strokeWidth}
        />
        {ringArcs(usage).map((arc) => (
          <circle
            key={arc.key}
            className="qv-context-ring__arc"
            data-segment={arc.key}
            cx={centre}
            cy={centre}
            r={radius}
            fill="none"
            stroke={ringColour(usage.state)}
            strokeOpacity={arc.opacity}
            strokeWidth={strokeWidth}
            strokeDasharray={`${(arc.sweepDeg / 360) * circumference} ${circumference}`}
            strokeDashoffset={-(arc.startDeg / 360) * circumference}
            transform={`rotate(-90 ${centre} ${centre})`}
          />
        ))}
      </svg>
      <span className="qv-context-ring__percent">{formatPercent(usage.percent)}%</span>
    </button>
  );
}
