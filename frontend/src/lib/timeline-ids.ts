// Fresh ids of timeline items and streamed replies.

/** A random UUID where the page offers one, else "tl-" + milliseconds + 8 base-36 characters. */
export function newTimelineId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") {
    return crypto.randomUUID();
  }
  const random = Math.random().toString(36).slice(2, 10).padEnd(8, "0");
  return `tl-${String(Date.now())}-${random}`;
}
