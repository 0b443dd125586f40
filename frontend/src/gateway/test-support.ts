// What the gateway tests share: a bridge double that records what the page sends, fresh stores,
// the app's own wiring table, and ways to put a recorder or a stand-in into its places.
import {
  INBOUND_MESSAGES,
  type InboundClaimant,
  type InboundHandlerPlace,
} from "@quorvantel/shared";
import { pageAtomStore } from "../atoms/atom-store";
import {
  installNativeDouble,
  sentFrames,
  type NativeDouble,
  type SentFrame,
} from "../lib/native/testing";
import { useCapabilityStore } from "../stores/capability-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { dispatchWsEvent } from "./dispatch";
import {
  installedRoutes,
  installRoutes,
  type GatewayClaimant,
  type GatewayHandler,
  type RoutedMessage,
  type WiredPlace,
} from "./handler-registry";
import { resetWsResumeState } from "./resume-state";
import { gatewayWiring, installGatewayWiring } from "./wiring";

export interface GatewayHarness {
  native: NativeDouble;
  /** What the page sent through ws_send, parsed. */
  sent: () => SentFrame[];
}

export function startGatewayHarness(): GatewayHarness {
  const native = installNativeDouble();
  native.handle("ws_send", () => null);
  native.handle("ws_disconnect", () => null);
  useConnectionStore.getState().reset();
  useCapabilityStore.getState().reset();
  useSessionStore.getState().reset();
  useSessionStore.setState({ hydrated: true });
  resetWsResumeState();
  installGatewayWiring(gatewayWiring());
  return {
    native,
    sent: () => sentFrames(native),
  };
}

/** Delivers one gateway frame as the relay would. */
export function deliver(frame: unknown): void {
  dispatchWsEvent({ kind: "message", data: frame }, pageAtomStore);
}

/** The places the gateway session handles itself; the features own the others. */
const DISPATCHER_PLACES = [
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

const FEATURE_PLACES = [
  ...new Set(Object.values(INBOUND_MESSAGES).map((entry) => entry.handler)),
].filter(
  (place): place is FeaturePlace =>
    !(DISPATCHER_PLACES as readonly InboundHandlerPlace[]).includes(place),
);

function currentRoutes() {
  const routes = installedRoutes();
  if (routes === null) throw new Error("start the gateway harness first");
  return routes;
}

/** Puts a stand-in into one place of the installed table; returns the undo. */
export function replacePlace(
  place: InboundHandlerPlace,
  handle: GatewayHandler,
  options: Omit<WiredPlace, "handle"> = {},
): () => void {
  const routes = currentRoutes();
  installRoutes({ ...routes, places: { ...routes.places, [place]: { handle, ...options } } });
  return () => void installRoutes(routes);
}

/** Puts a stand-in into one claimant of the installed table; returns the undo. */
export function replaceClaimant(name: InboundClaimant, claim: GatewayClaimant): () => void {
  const routes = currentRoutes();
  installRoutes({ ...routes, claimants: { ...routes.claimants, [name]: claim } });
  return () => void installRoutes(routes);
}

/** Fills every feature place with a recorder; returns what reached each and the undo. */
export function recordFeaturePlaces(): {
  received: { place: FeaturePlace; message: RoutedMessage }[];
  undo: () => void;
} {
  const received: { place: FeaturePlace; message: RoutedMessage }[] = [];
  const routes = currentRoutes();
  const recorders = Object.fromEntries(
    FEATURE_PLACES.map((place) => [
      place,
      { handle: (message: RoutedMessage) => void received.push({ place, message }) },
    ]),
  );
  installRoutes({ ...routes, places: { ...routes.places, ...recorders } });
  return { received, undo: () => void installRoutes(routes) };
}
