// The places where features plug into the gateway dispatch. The catalogue names every place; the
// wiring table (wiring.ts) gives each its handler or names it as not built, and the app installs
// that table at start-up. The dispatcher reads the installed table for every message.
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

/** A filled place: its handler and, for some families, their own failure answer. */
export interface WiredPlace {
  handle: GatewayHandler;
  /**
   * Answers the gateway when a deferred handler fails, for families whose failure answer
   * belongs to the feature (the terminal relay's answer, the tool request's activity entry).
   */
  onFailure?: (message: RoutedMessage, errorText: string) => void;
}

/** A place no feature fills yet, and why: its messages are dropped with a debug line. */
export interface NotBuilt {
  readonly notBuilt: string;
}

/**
 * A module that may take a frame, as received, before the main routing: true when it took it.
 */
export type GatewayClaimant = (frame: GatewayRecord) => boolean;

/** Every place of the catalogue, each filled or named as not built. */
export type PlaceTable = Readonly<Record<InboundHandlerPlace, WiredPlace | NotBuilt>>;

/** Every claimant of the catalogue, each filled or named as not built. */
export type ClaimantTable = Readonly<Record<InboundClaimant, GatewayClaimant | NotBuilt>>;

export interface Routes {
  places: PlaceTable;
  claimants: ClaimantTable;
}

let installed: Routes | null = null;

/** Installs the routes; a later install replaces them. Returns the undo. */
export function installRoutes(routes: Routes): () => void {
  installed = routes;
  return () => {
    if (installed === routes) installed = null;
  };
}

/** The installed routes (tests replace single places from them). */
export function installedRoutes(): Routes | null {
  return installed;
}

export function isBuilt<T extends object>(entry: T | NotBuilt): entry is T {
  return !("notBuilt" in entry);
}

export function gatewayPlace(place: InboundHandlerPlace): WiredPlace | undefined {
  const entry = installed?.places[place];
  return entry !== undefined && isBuilt(entry) ? entry : undefined;
}

export function gatewayClaimant(name: InboundClaimant): GatewayClaimant | undefined {
  const entry = installed?.claimants[name];
  return entry !== undefined && isBuilt(entry) ? entry : undefined;
}
