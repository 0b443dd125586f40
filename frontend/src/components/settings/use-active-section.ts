// The table of contents follows the scroll: an observer watches the sections inside a band of
// the scroll area (30% below its top to 50% above its bottom) and marks the most visible one.
// A jump marks its section for good: the sections its smooth scroll passes, and a short section
// that never reaches the band, must not take the mark, so the observer is ignored until the user
// scrolls by hand again.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";

export const SECTION_OBSERVER_OPTIONS: Omit<IntersectionObserverInit, "root"> = {
  rootMargin: "-30% 0px -50% 0px",
  threshold: [0, 0.5, 1],
};

export interface SectionSighting {
  id: string;
  isIntersecting: boolean;
  intersectionRatio: number;
}

/** The id of the most visible intersecting section; the current one when none intersects. */
export function pickActiveSection(sightings: readonly SectionSighting[], current: string): string {
  const visible = sightings
    .filter((sighting) => sighting.isIntersecting)
    .sort((a, b) => b.intersectionRatio - a.intersectionRatio);
  return visible[0]?.id ?? current;
}

export interface ActiveSection<Id extends string> {
  active: Id;
  /** The ref callback of a section's element. */
  register: (id: Id) => (element: HTMLElement | null) => void;
  /** Marks a section at once and scrolls its top to the top of the scroll area. */
  jumpTo: (id: Id) => void;
}

export function useActiveSection<Id extends string>(
  ids: readonly Id[],
  initial: Id,
  scrollArea: RefObject<HTMLElement | null>,
): ActiveSection<Id> {
  const [active, setActive] = useState<Id>(initial);
  const elements = useRef(new Map<Id, HTMLElement>());
  const idsRef = useRef(ids);
  const jumping = useRef(false);

  useEffect(() => {
    if (typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (jumping.current) return;
        setActive(
          (current) =>
            pickActiveSection(
              entries.map((entry) => ({
                id: entry.target.id,
                isIntersecting: entry.isIntersecting,
                intersectionRatio: entry.intersectionRatio,
              })),
              current,
            ) as Id,
        );
      },
      { root: scrollArea.current, ...SECTION_OBSERVER_OPTIONS },
    );
    for (const id of idsRef.current) {
      const element = elements.current.get(id);
      if (element !== undefined) observer.observe(element);
    }
    const area = scrollArea.current;
    const release = () => {
      jumping.current = false;
    };
    const byHand = ["wheel", "touchstart", "keydown", "pointerdown"] as const;
    for (const type of byHand) area?.addEventListener(type, release, { passive: true });
    return () => {
      observer.disconnect();
      for (const type of byHand) area?.removeEventListener(type, release);
    };
  }, [scrollArea]);

  const register = useCallback(
    (id: Id) => (element: HTMLElement | null) => {
      if (element === null) elements.current.delete(id);
      else elements.current.set(id, element);
    },
    [],
  );

  const jumpTo = useCallback((id: Id) => {
    setActive(id);
    jumping.current = true;
    elements.current.get(id)?.scrollIntoView({ behavior: "smooth", block: "start" });
  }, []);

  return { active, register, jumpTo };
}
