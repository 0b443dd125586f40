// The four tones every dot, counter and tile of the operations views carries.
import type { StatusTone } from "@quorvantel/shared-ui";

export type Tone = StatusTone;

/** `busy` when the count is above zero, else `quiet`: "wait or idle", "ready or idle" and such. */
export function countTone(count: number, busy: Tone, quiet: Tone): Tone {
  return count > 0 ? busy : quiet;
}
