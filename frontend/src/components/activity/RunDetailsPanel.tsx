// The run details: every record of the conversation as a card, in a panel that floats under the
// activity strip's header. Its left edge drags to resize it; the width is remembered.
import { plural } from "@lingui/core/macro";
import { useLingui } from "@lingui/react/macro";
import { memo, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import {
  clampPanelWidth,
  draggedPanelWidth,
  placePanel,
  readStoredPanelWidth,
  writeStoredPanelWidth,
} from "../../lib/activity/run-details-geometry";
import type { ActivityEntity } from "../../lib/activity/activity-types";
import { ActivityUpdateCard } from "./ActivityUpdateCard";
import { CascadeFlowCard, CascadeStepCard } from "./CascadeActivityCards";
import { PlanActivityCard } from "./PlanActivityCard";
import { ToolEventCard } from "./ToolEventCard";

function localStorageOrNone(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    // A host that refuses local storage keeps the panel's default width.
    return undefined;
  }
}

const EntityCard = memo(function EntityCard({ entity }: { entity: ActivityEntity }) {
  switch (entity.kind) {
    case "tool":
      return <ToolEventCard tool={entity} />;
    case "activity-update":
      return <ActivityUpdateCard update={entity} />;
    case "plan":
      return <PlanActivityCard entity={entity} />;
    case "cascade-step":
      return <CascadeStepCard entity={entity} />;
    case "cascade-flow":
      return <CascadeFlowCard entity={entity} />;
  }
});

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const follow = () => setWidth(window.innerWidth);
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);
  return width;
}

/**
 * Keeps the panel under the header: placed after every layout and again on every resize and
 * scroll. Written to the element directly, so following a scroll costs no render.
 */
function usePanelPlacement(anchor: RefObject<HTMLElement | null>): RefObject<HTMLElement | null> {
  const panel = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const place = () => {
      const rect = anchor.current?.getBoundingClientRect();
      const element = panel.current;
      if (rect === undefined || element === null) return;
      const { top, right, maxHeight } = placePanel(rect, {
        width: window.innerWidth,
        height: window.innerHeight,
      });
      element.style.top = `${top}px`;
      element.style.right = `${right}px`;
      element.style.maxHeight = `${maxHeight}px`;
      element.style.visibility = "visible";
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [anchor]);
  return panel;
}

/** The remembered width, clamped to the window; every change the user makes is written back. */
function usePanelWidth() {
  const windowWidth = useWindowWidth();
  const [width, setWidth] = useState(() => readStoredPanelWidth(localStorageOrNone()));
  const change = (next: number) => {
    setWidth(next);
    writeStoredPanelWidth(localStorageOrNone(), next);
  };
  return { width: clampPanelWidth(width, windowWidth), change };
}

export interface RunDetailsPanelProps {
  /** The strip's header: the panel floats under it. */
  anchor: RefObject<HTMLElement | null>;
  entities: readonly ActivityEntity[];
  summary: string;
  onClose: () => void;
}

export function RunDetailsPanel({ anchor, entities, summary, onClose }: RunDetailsPanelProps) {
  const { t } = useLingui();
  const panel = usePanelPlacement(anchor);
  const { width, change } = usePanelWidth();
  const [dragging, setDragging] = useState(false);

  const startDrag = (event: React.PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    const handle = event.currentTarget;
    const startX = event.clientX;
    const startWidth = width;
    handle.setPointerCapture(event.pointerId);
    setDragging(true);
    const previousSelect = document.body.style.userSelect;
    document.body.style.userSelect = "none";
    const move = (moved: PointerEvent) =>
      change(draggedPanelWidth(startWidth, startX, moved.clientX, window.innerWidth));
    const end = () => {
      document.body.style.userSelect = previousSelect;
      setDragging(false);
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", end);
      handle.removeEventListener("pointercancel", end);
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", end);
    handle.addEventListener("pointercancel", end);
  };

  const count = entities.length;
  const events = t({ message: plural(count, { one: "# event", other: "# events" }) });
  return (
    <section
      className={`qv-run-details${dragging ? " qv-run-details--dragging" : ""}`}
      aria-label={t`Run details`}
      ref={panel}
      style={{ width, visibility: "hidden" }}
    >
      <div
        className="qv-run-details__resize"
        role="separator"
        aria-orientation="vertical"
        aria-label={t`Resize run details panel`}
        onPointerDown={startDrag}
      />
      <header className="qv-run-details__head">
        <div>
          <h2 className="qv-run-details__title">{t`Run details`}</h2>
          <p className="qv-run-details__count">
            {summary === "" ? events : `${events} · ${summary}`}
          </p>
        </div>
        <button
          type="button"
          className="qv-run-details__close"
          aria-label={t`Close run details`}
          title={t`Close run details`}
          onClick={onClose}
        >
          ×
        </button>
      </header>
      <div className="qv-run-details__cards">
        {entities.map((entity) => (
          <EntityCard key={entity.id} entity={entity} />
        ))}
      </div>
    </section>
  );
}
