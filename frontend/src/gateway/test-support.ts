// What the gateway tests share: a bridge double that records what the page sends, fresh stores,
// and a recorder in every feature place.
import { INBOUND_MESSAGES, type InboundHandlerPlace } from "@quorvantel/shared";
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
  DISPATCHER_PLACES,
  registerGatewayHandler,
  type FeaturePlace,
  type RoutedMessage,
} from "./handler-registry";
import { resetWsResumeState } from "./resume-state";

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
  return {
    native,
    sent: () => sentFrames(native),
  };
}

/** Delivers one gateway frame as the relay would. */
export function deliver(frame: unknown): void {
  dispatchWsEvent({ kind: "message", data: frame }, pageAtomStore);
}

const FEATURE_PLACES = [
  ...new Set(Object.values(INBOUND_MESSAGES).map((entry) => entry.handler)),
].filter(
  (place): place is FeaturePlace =>
    !(DISPATCHER_PLACES as readonly InboundHandlerPlace[]).includes(place),
);

/** Fills every feature place with a recorder; returns what reached each and the undo. */
export function recordFeaturePlaces(): {
  received: { place: FeaturePlace; message: RoutedMessage }[];
  undo: () => void;
} {
  const received: { place: FeaturePlace; message: RoutedMessage }[] = [];
  const undos = FEATURE_PLACES.map((place) =>
    registerGatewayHandler(place, (message) => {
      received.push({ place, message });
    }),
  );
  return { received, undo: () => undos.forEach((undo) => undo()) };
}
