import type { GatewayFrame } from "@quorvantel/shared";
import type { OutgoingFrame, RecordedFrame } from "./frames.js";

/** Frames a rule reacts to; an empty match takes every parsed frame. */
export interface FrameMatch {
  type?: string;
}

/**
 * When a received frame matches, the frames in `reply` go back on its connection; a function
 * makes them from the frame (answers that echo a request id).
 */
export interface ScriptRule {
  match: FrameMatch;
  reply: OutgoingFrame[] | ((received: GatewayFrame) => OutgoingFrame[]);
}

export function ruleMatches(rule: ScriptRule, received: RecordedFrame): boolean {
  if (received.frame === null) return false;
  return rule.match.type === undefined || rule.match.type === received.frame.type;
}
