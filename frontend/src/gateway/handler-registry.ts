// The places where features plug into the gateway dispatch. Each family of the catalogue names
// its place; a feature fills it once when its module loads. A message whose place is still
// empty is dropped, exactly like a type the catalogue does not list.
import type { InboundClaimant, InboundHandlerPlace } from "@quorvantel/shared";
import type { pageAtomStore } from "../atoms/atom-store";
import type { GatewayRecord } from "./gateway-record";

/** What a handler receives for one message. */
export interface RoutedMessage {
  /** The frame's own top-level type (a record may carry an inner subtype under `type`). */
  type: string;
  /** The flattened record (`payload` or `data` over the frame). */
  record: GatewayRecord;
  /** The frame as received. */
  frame: GatewayRecord;
  /** The frame's top-level `requestId` when it is a text. */
  requestId: string | null;
  /** The page's atom store, where the chat's streaming cells live. */
  atomStore: typeof pageAtomStore;
}

export type GatewayHandler = (message: RoutedMessage) => void | Promise<void>;

/** The places the dispatcher fills itself; features fill the others. */
export const DISPATCHER_PLACES = [
  "session",
  "snapshotReply",
  "agentChat",
  "agentWorklog",
  "accountNotice",
  "turboMode",
  "customModes",
  "ignored",
] as const satisfies readonly InboundHandlerPlace[];

export type FeaturePlace = Exclude<InboundHandlerPlace, (typeof DISPATCHER_PLACES)[number]>;

export interface PlaceOptions {
  /**
   * Answers the gateway when a deferred handler fails, for families whose failure answer
   * belongs to the feature (the terminal relay's answer, the tool request's activity entry).
   */
  onFailure?: (message: RoutedMessage, errorText: string) => void;
}

interface FilledPlace extends PlaceOptions {
  handle: GatewayHandler;
}

const places = new Map<InboundHandlerPlace, FilledPlace>();

/** Fills a feature's place; a later registration replaces it. Returns the undo. */
export function registerGatewayHandler(
  place: FeaturePlace,
  handle: GatewayHandler,
  options: PlaceOptions = {},
): () => void {
  return fillPlace(place, { handle, ...options });
}

/** Fills one of the dispatcher's own places (the dispatcher's modules only). */
export function fillDispatcherPlace(
  place: (typeof DISPATCHER_PLACES)[number],
  handle: GatewayHandler,
): void {
  fillPlace(place, { handle });
}

function fillPlace(place: InboundHandlerPlace, filled: FilledPlace): () => void {
  places.set(place, filled);
  return () => {
    if (places.get(place) === filled) places.delete(place);
  };
}

export function gatewayPlace(place: InboundHandlerPlace): FilledPlace | undefined {
  return places.get(place);
}

/**
 * A module that may take a frame, as received, before the main routing: true when it took it.
 */
export type GatewayClaimant = (frame: GatewayRecord) => boolean;

const claimants = new Map<InboundClaimant, GatewayClaimant>();

/** Fills a claimant's slot; a later registration replaces it. Returns the undo. */
export function registerGatewayClaimant(name: InboundClaimant, claim: GatewayClaimant): () => void {
  claimants.set(name, claim);
  return () => {
    if (claimants.get(name) === claim) claimants.delete(name);
  };
}

export function gatewayClaimant(name: InboundClaimant): GatewayClaimant | undefined {
  return claimants.get(name);
}
