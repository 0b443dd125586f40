// Lets the browser draw what the page holds now before a long stretch of work holds up its
// thread, so a user sees the result of an action before its slower follow-up runs.

/** How long to wait for a frame at most: a hidden or minimised window draws none. */
const FRAME_WAIT_MS = 100;

/** Resolves once the next frame is drawn, or after a short wait when no frame comes. */
export function afterNextFrame(): Promise<void> {
  return new Promise((resolve) => {
    const noFrame = setTimeout(resolve, FRAME_WAIT_MS);
    requestAnimationFrame(() => {
      clearTimeout(noFrame);
      // The frame is drawn right after its callbacks run: a task queued now comes after it.
      setTimeout(resolve, 0);
    });
  });
}
