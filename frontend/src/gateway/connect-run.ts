// One connect run of the gateway session: from the decision to connect to the core's client
// running with the hello's data. Each run draws an epoch; every step after a wait, and every
// relay event, checks that its run is still the current one.
import { pageAtomStore } from "../atoms/atom-store";
import { APP_VERSION, GATEWAY_WS } from "../config/build-constants";
import { getOrCreateDeviceId } from "../lib/device-id";
import { failureText } from "../lib/failure-text";
import { Channel } from "../lib/native";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import type { WorkspaceInfo } from "../types/session";
import { dispatchWsEvent } from "./dispatch";
import { getWsResumeSnapshot } from "./resume-state";
import { createSessionSnapshotClient, setSessionSnapshotClient } from "./snapshot-client";
import { refreshAccessTokenForWs, wsTokenRefresher } from "./token-freshness";
import { workspaceIdOf, workspacePathOf } from "./workspace-identity";
import { wsConnect, wsDisconnect, wsSend, type WsConnectOpts, type WsEvent } from "./ws-commands";

const UNREACHABLE = "Could not reach the Quorvantel gateway.";

/** Incremented by every connect run of the page; a run whose value is no longer it is stale. */
let activeConnectionEpoch = 0;

/** The platform the hello names, from the web view's user agent. */
export function gatewayPlatform(userAgent: string | undefined): "win32" | "linux" | "darwin" {
  const agent = userAgent?.toLowerCase() ?? "";
  if (agent.includes("win")) return "win32";
  if (agent.includes("linux")) return "linux";
  return "darwin";
}

const PLATFORM = gatewayPlatform(
  typeof navigator === "undefined" ? undefined : navigator.userAgent,
);

let gatewayUrl = GATEWAY_WS;

/** Points the page at another gateway (the end-to-end harness only, whose gateway port varies). */
export function overrideGatewayWsUrl(url: string): void {
  gatewayUrl = url;
}

let toolChunkListenerSetup: (() => unknown) | null = null;

/**
 * Fills the place of the live command output listener, set up at every connect run (the setup
 * itself subscribes once per page).
 */
export function setToolChunkListenerSetup(setup: (() => unknown) | null): void {
  toolChunkListenerSetup = setup;
}

/** Stops delivery into a run's channel; its late events are dropped by the epoch check anyway. */
function closeQuietly(channel: Channel<WsEvent> | null): void {
  try {
    channel?.close();
  } catch {
    // No bridge any more: nothing can be delivered into it either.
  }
}

export interface ConnectRunInput {
  accessToken: string;
  workspace: WorkspaceInfo | null;
}

/** The hook's part of a run: its flag is cleared when the run fails so a later change retries. */
export interface ConnectRunHost {
  clearConnected(): void;
}

/**
 * Ends a run. A hand-off to the next run of a reconnect keeps the open conversation (and its
 * pending plan and flow), so the resumed session can ask for their snapshots; any other end
 * clears the session's runtime state.
 */
export type ConnectRunTeardown = (options?: { handOff?: boolean }) => void;

/** Starts a connect run; answers its teardown. */
export function startConnectRun(input: ConnectRunInput, host: ConnectRunHost): ConnectRunTeardown {
  const epoch = ++activeConnectionEpoch;
  let cancelled = false;
  const stale = () => cancelled || epoch !== activeConnectionEpoch;
  let channel: Channel<WsEvent> | null = null;

  setSessionSnapshotClient(createSessionSnapshotClient(wsSend));
  try {
    const setup = toolChunkListenerSetup?.();
    // The listener reports its own failures; the session goes on without live output.
    if (setup instanceof Promise) setup.catch(() => undefined);
  } catch {
    // Without it live command output does not update; the session works.
  }

  const run = async () => {
    let deviceId: string;
    try {
      deviceId = await getOrCreateDeviceId();
    } catch (error) {
      console.warn("[gateway] no device id; not connecting", error);
      host.clearConnected();
      return;
    }
    try {
      channel = new Channel<WsEvent>((event) => {
        if (stale()) return;
        dispatchWsEvent(event, pageAtomStore);
      });
      const workspacePath = workspacePathOf(input.workspace);
      const resume = getWsResumeSnapshot(workspacePath);
      useSessionStore.getState().setRuntimeSessionId(null);
      const connection = useConnectionStore.getState();
      connection.setRuntimeState("awaiting_handshake");
      connection.setError(null);
      connection.setStatus("connecting");
      const helloToken = await refreshAccessTokenForWs(input.accessToken, wsTokenRefresher());
      if (stale()) return;
      // Only stops a previous client: with none there is nothing to report.
      await wsDisconnect().catch(() => undefined);
      if (stale()) return;
      const workspaceId = workspaceIdOf(input.workspace);
      const opts: WsConnectOpts = {
        url: gatewayUrl,
        token: helloToken,
        ...resume,
        deviceId,
        platform: PLATFORM,
        clientVersion: APP_VERSION,
        ...(workspacePath === null ? {} : { workspaceRoot: workspacePath }),
        ...(workspaceId === null ? {} : { workspaceId }),
      };
      await wsConnect(opts, channel);
      // A run cancelled while connecting takes its client down again, as far as there is one.
      if (cancelled && epoch === activeConnectionEpoch) await wsDisconnect().catch(() => undefined);
    } catch (error) {
      if (cancelled) return;
      const connection = useConnectionStore.getState();
      connection.setStatus("disconnected");
      connection.setRuntimeState("idle");
      connection.setError(failureText(error, UNREACHABLE));
      host.clearConnected();
    }
  };
  void run();

  return ({ handOff = false } = {}) => {
    cancelled = true;
    closeQuietly(channel);
    if (epoch !== activeConnectionEpoch) return;
    if (handOff) useSessionStore.getState().setRuntimeSessionId(null);
    else useSessionStore.getState().clearRuntimeState();
    setSessionSnapshotClient(null);
    // Leaving: a client that is already gone needs no word.
    wsDisconnect().catch(() => undefined);
  };
}
