// The run details draw plans with the plan card and cascade steps and flows with the cascade
// cards, which come with the plan and cascade views. Until those fill their places, such
// records count in the strip but draw no card.
import type { ReactNode } from "react";
import type {
  CascadeFlowActivity,
  CascadeStepActivity,
  PlanActivity,
} from "../../stores/activity-types";

export type PlaceEntity = PlanActivity | CascadeStepActivity | CascadeFlowActivity;
export type DrawCard<E extends PlaceEntity> = (entity: E) => ReactNode;

const places = new Map<PlaceEntity["kind"], DrawCard<never>>();

/** Fills the card place of a record kind; a later fill replaces it. Returns the undo. */
export function fillActivityCardPlace<E extends PlaceEntity>(
  kind: E["kind"],
  draw: DrawCard<E>,
): () => void {
  places.set(kind, draw);
  return () => {
    if (places.get(kind) === draw) places.delete(kind);
  };
}

/** The record's card, or nothing while its place is empty. */
export function drawPlacedCard(entity: PlaceEntity): ReactNode {
  const draw = places.get(entity.kind) as DrawCard<PlaceEntity> | undefined;
  return draw === undefined ? null : draw(entity);
}
