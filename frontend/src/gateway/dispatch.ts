// The page's side of the gateway relay: every event the core writes into the relay channel ends
// here. Link state goes to the connection store; each gateway message is offered to the
// claimants, counted for resuming, flattened and routed by the catalogue to its place in the
// installed wiring. A message no place takes is dropped with a debug line naming its type.
import {
  inboundEntry,
  INBOUND_CLAIMANTS,
  type InboundEntry,
  type RoutingFilter,
} from "@quorvantel/shared";
import type { pageAtomStore } from "../atoms/atom-store";
import { isObject } from "../lib/json";
import { useConnectionStore, type ConnectionStatus } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { useTurboStore } from "../stores/turbo-store";
import { answerDeferredFailure } from "./deferred-failures";
import { readOptionalString, resolveGatewayPayload, type GatewayRecord } from "./gateway-record";
import { gatewayClaimant, gatewayPlace, type RoutedMessage } from "./handler-registry";
import { noteReplayProgress } from "./resume-state";
import { handleSessionMessage } from "./session-messages";
import {
  checkpointPayloadScope,
  matchesRuntimeSession,
  shouldHandleConversationEvent,
  shouldHandleWorkspaceEvent,
} from "./routing-filters";
import { errorMessage } from "../lib/failure-text";

type AtomStore = typeof pageAtomStore;

const STATUSES: readonly string[] = ["disconnected", "connecting", "connected", "reconnecting"];

/** Hands one relay event to the page. Synchronous; handlers that call the core run later. */
export function dispatchWsEvent(event: unknown, atomStore: AtomStore): void {
  const relay = isObject(event) ? event : {};
  if (relay.kind === "status") {
    applyStatus(relay.status);
    return;
  }
  if (relay.kind === "error") {
    useConnectionStore.getState().setError(typeof relay.message === "string" ? relay.message : "");
    return;
  }
  dispatchGatewayFrame(relay.data, atomStore);
}

function applyStatus(status: unknown): void {
  if (typeof status !== "string" || !STATUSES.includes(status)) return;
  const connection = useConnectionStore.getState();
  connection.setStatus(status as ConnectionStatus);
  connection.setError(null);
  if (status === "disconnected") {
    connection.setRuntimeState("idle");
    useSessionStore.getState().setRuntimeSessionId(null);
    useTurboStore.getState().reset();
  } else {
    connection.setRuntimeState("awaiting_handshake");
  }
}

/** One gateway message, live or replayed from a hello_ack. */
export function dispatchGatewayFrame(data: unknown, atomStore: AtomStore): void {
  // Any message proves the link alive, so a stale "disconnected" display recovers. Written only
  // on a change: a stream delivers thousands of messages a second.
  const connection = useConnectionStore.getState();
  if (connection.status !== "connected") connection.setStatus("connected");
  if (connection.lastError !== null) connection.setError(null);
  if (!isObject(data) || typeof data.type !== "string") return;
  const frame = data;
  const type = data.type;
  if (claimed(frame)) return;
  // Counted before any filter: a message a filter drops has still been received.
  noteReplayProgress(type, frame.replaySeq);
  const entry = inboundEntry(type);
  if (entry === undefined) {
    // Most are broadcasts the gateway declares for other clients.
    console.debug(`[gateway] dropped ${type}: not in the catalogue`);
    return;
  }
  const record = resolveGatewayPayload(frame);
  if (!passes(entry.filter, record)) return;
  const place = gatewayPlace(entry.handler);
  if (place === undefined) {
    console.debug(`[gateway] dropped ${type}: its place is not built`);
    return;
  }
  const message: RoutedMessage = {
    type,
    record: entry.input === "frame" ? frame : record,
    frame,
    requestId: readOptionalString(frame, "requestId"),
    atomStore,
  };
  if (entry.run === "deferred") {
    // Calling back into the core from inside its own channel callback can stall the tool path.
    setTimeout(() => void runDeferred(entry, message), 0);
    return;
  }
  const started = place.handle(message);
  if (started instanceof Promise) {
    started.catch((error: unknown) => console.warn(`[gateway] ${type} handler failed`, error));
  }
}

function claimed(frame: GatewayRecord): boolean {
  return INBOUND_CLAIMANTS.some((name) => gatewayClaimant(name)?.(frame) === true);
}

function passes(filter: RoutingFilter, record: GatewayRecord): boolean {
  switch (filter) {
    case "runtimeSession":
      return matchesRuntimeSession(record);
    case "conversation":
      return shouldHandleConversationEvent(record);
    case "workspace":
      return shouldHandleWorkspaceEvent(record);
    case "checkpointWorkspace":
      return shouldHandleWorkspaceEvent(checkpointPayloadScope(record));
    // These two are applied by the handler, which needs the record first.
    case "runtimeSessionThenConversation":
    case "workspaceRequest":
    case "none":
      return true;
  }
}

async function runDeferred(entry: InboundEntry, message: RoutedMessage): Promise<void> {
  // Read when it runs: the place may have been emptied meanwhile.
  const place = gatewayPlace(entry.handler);
  if (place === undefined) return;
  try {
    await place.handle(message);
  } catch (error) {
    const text = errorMessage(error);
    if (place.onFailure !== undefined) place.onFailure(message, text);
    else answerDeferredFailure(message, text);
  }
}

/**
 * The session place: a missed message replayed by a hello_ack passes every step again, nested
 * inside the hello_ack's own dispatch so no live message interleaves.
 */
export function handleSessionPlace(message: RoutedMessage): void {
  handleSessionMessage(message, (frame) => dispatchGatewayFrame(frame, message.atomStore));
}
