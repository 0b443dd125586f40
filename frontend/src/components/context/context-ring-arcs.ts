// The ring's geometry and the short number forms its button and popover show.
import type { ContextUsage } from "../../stores/context-usage-store";

export const SEGMENT_ORDER = ["systemPrompt", "tools", "history", "currentTurn"] as const;
export type SegmentKey = (typeof SEGMENT_ORDER)[number];

export const SEGMENT_LABELS: Record<SegmentKey, string> = {
  systemPrompt: "System prompt",
  tools: "Tools",
  history: "History",
  currentTurn: "Current turn",
};

const SEGMENT_OPACITY: Record<SegmentKey, number> = {
  systemPrompt: 0.6,
  tools: 0.6,
  history: 1,
  currentTurn: 0.8,
};

/** Degrees left open after each segment, so neighbouring segments stay apart. */
export const SEGMENT_GAP_DEG = 2;

export interface RingArc {
  key: SegmentKey;
  /** Degrees clockwise from the top. */
  startDeg: number;
  sweepDeg: number;
  opacity: number;
}

/**
 * One arc per segment with something to draw, in ring order. Each starts where the earlier
 * segments' full shares end and is its own share less the gap; a budget of 0 draws nothing.
 */
export function ringArcs(usage: Pick<ContextUsage, "budgetTokens" | "segments">): RingArc[] {
  const budget = usage.budgetTokens;
  const arcs: RingArc[] = [];
  let start = 0;
  for (const key of SEGMENT_ORDER) {
    const share = budget > 0 ? (usage.segments[key] / budget) * 360 : 0;
    const sweep = Math.max(0, share - SEGMENT_GAP_DEG);
    if (sweep > 0)
      arcs.push({ key, startDeg: start, sweepDeg: sweep, opacity: SEGMENT_OPACITY[key] });
    start += share;
  }
  return arcs;
}

export const RING_COLOURS = { normal: "#14b8a6", warn: "#f59e0b", critical: "#ef4444" } as const;

export function ringColour(state: string): string {
  return state === "warn" || state === "critical" ? RING_COLOURS[state] : RING_COLOURS.normal;
}

/** 1000 and more as thousands with one decimal and "K"; smaller numbers as they are. */
export function formatTokenCount(value: number): string {
  return value >= 1000 ? `${(value / 1000).toFixed(1)}K` : String(value);
}

export function formatCharCount(value: number): string {
  return `${formatTokenCount(value)} chars`;
}

/** The percentage as the ring shows it: whole numbers. */
export function formatPercent(percent: number): string {
  return String(Math.round(percent));
}
