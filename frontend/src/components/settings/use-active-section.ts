// The table of contents follows the scroll: an observer watches the sections inside a band of
// the scroll area (30% below its top to 50% above its bottom) and marks the most visible one.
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

  useEffect(() => {
    if (typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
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
    return () => observer.disconnect();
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
    elements.current.get(id)?.scrollIntoView({ behavior: "smooth", block: "start" });
  }, []);

  return { active, register, jumpTo };
}
