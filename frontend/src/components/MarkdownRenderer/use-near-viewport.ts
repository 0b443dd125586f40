// Whether an element has come near the visible part of the page, so work for what nobody can
// see yet waits until it may be seen.
import { useCallback, useState, type RefCallback } from "react";

/** How far outside the visible part an element counts as near. */
const NEAR_MARGIN = "2000px 0px";

/**
 * True once the element given to the returned ref has come near the viewport, and from the
 * start when `waits` is false or the page cannot observe it; it stays true.
 */
export function useNearViewport(waits: boolean): [boolean, RefCallback<HTMLElement>] {
  const [seen, setSeen] = useState(typeof IntersectionObserver === "undefined");
  const near = seen || !waits;
  const ref = useCallback(
    (element: HTMLElement | null) => {
      if (element === null || near) return;
      const observer = new IntersectionObserver(
        (entries) => {
          if (entries.some((entry) => entry.isIntersecting)) setSeen(true);
        },
        { rootMargin: NEAR_MARGIN },
      );
      observer.observe(element);
      return () => observer.disconnect();
    },
    [near],
  );
  return [near, ref];
}
