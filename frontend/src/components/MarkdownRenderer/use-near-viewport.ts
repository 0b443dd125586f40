// Whether an element has come near the visible part of the page, so work for what nobody can
// see yet waits until it may be seen. One observer watches every waiting element.
import { useCallback, useState, type RefCallback } from "react";

/** How far outside the visible part an element counts as near. */
const NEAR_MARGIN = "2000px 0px";

const waiting = new Map<Element, () => void>();
let observer: IntersectionObserver | null = null;

function watch(element: Element, onNear: () => void): () => void {
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (entry.isIntersecting) waiting.get(entry.target)?.();
      }
    },
    { rootMargin: NEAR_MARGIN },
  );
  waiting.set(element, onNear);
  observer.observe(element);
  return () => {
    waiting.delete(element);
    observer?.unobserve(element);
  };
}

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
      return watch(element, () => setSeen(true));
    },
    [near],
  );
  return [near, ref];
}
