// A stand-in for the core's gateway client inside the browser: ws_connect opens a WebSocket to
// the test's fake gateway, says hello as the core does and relays every text frame into the
// page's channel; a socket the gateway drops is reported as "reconnecting", as the core does.
// A test can make connects fail (reported as the core reports them) or the next send fail.
import type { StoreDouble } from "../../src/lib/native/store-testing";
import type { NativeDouble } from "../../src/lib/native/testing";
import { installFrameDouble } from "./frame-double";
import type { HarnessSetup } from "./setup";

interface RelayState {
  socket: WebSocket | null;
  /** hello_ack frames relayed so far, and the missed messages they replayed. */
  acks: number;
  replayed: number;
  /** Set while connects fail as the core reports it: with this text, the link staying down. */
  failConnects: string | null;
  /** The connect that failed last, made again on release; and its report of another failure. */
  heldConnect: { connect: () => void; report: (message: string) => void } | null;
  /** The next send fails as a write on a link that just dropped. */
  failNextSend: boolean;
}

/** From the next connect on, every connect fails with `message` until `releaseConnects`. */
export function failConnects(state: RelayState, message: string): void {
  state.failConnects = message;
}

/** The held link fails once more, with another text (the core's next attempt). */
export function reportConnectFailure(state: RelayState, message: string): void {
  state.heldConnect?.report(message);
}

export function releaseConnects(state: RelayState): void {
  state.failConnects = null;
  const held = state.heldConnect;
  state.heldConnect = null;
  held?.connect();
}

function hello(opts: Record<string, unknown>): Record<string, unknown> {
  const resume = ["sessionToken", "lastSeq", "resuming"].filter((key) => key in opts);
  return {
    type: "hello",
    role: "desktop_app",
    token: opts.token,
    deviceId: opts.deviceId,
    platform: opts.platform,
    clientVersion: opts.clientVersion,
    timestamp: new Date().toISOString(),
    ...Object.fromEntries(resume.map((key) => [key, opts[key]])),
    ...(typeof opts.workspaceRoot === "string" ? { workspaceRoot: opts.workspaceRoot } : {}),
    capabilities: [],
    metadata: { runtimeCapabilities: [] },
  };
}

/** Answers the three gateway commands of the double over a real WebSocket to `url`. */
export function installGatewayRelay(double: NativeDouble, url: string): RelayState {
  const state: RelayState = {
    socket: null,
    acks: 0,
    replayed: 0,
    failConnects: null,
    heldConnect: null,
    failNextSend: false,
  };
  const close = () => {
    const socket = state.socket;
    state.socket = null;
    socket?.close();
  };
  double.handle("ws_disconnect", () => {
    close();
    return null;
  });
  double.handle("ws_send", (args) => {
    if (state.failNextSend) {
      state.failNextSend = false;
      throw new Error("connection lost");
    }
    if (state.socket?.readyState !== WebSocket.OPEN) throw new Error("not connected");
    state.socket.send(String(args.json));
    return null;
  });
  double.handle("ws_connect", (args) => {
    close();
    const failure = state.failConnects;
    if (failure !== null) {
      const report = (message: string) =>
        double.sendToChannel(args.events, { kind: "error", message });
      state.heldConnect = { connect: () => connect(args), report };
      report(failure);
      return null;
    }
    connect(args);
    return null;
  });
  const connect = (args: Record<string, unknown>) => {
    const opts = args.opts as Record<string, unknown>;
    const events = args.events;
    const socket = new WebSocket(url);
    state.socket = socket;
    const relay = (event: unknown) => {
      if (state.socket === socket) double.sendToChannel(events, event);
    };
    relay({ kind: "status", status: "connecting" });
    socket.addEventListener("open", () => {
      socket.send(JSON.stringify(hello(opts)));
      relay({ kind: "status", status: "connected" });
    });
    socket.addEventListener("message", (message) => {
      const data = JSON.parse(String(message.data)) as { type?: unknown; missedMessages?: unknown };
      if (data.type === "hello_ack") {
        state.acks += 1;
        if (Array.isArray(data.missedMessages)) state.replayed += data.missedMessages.length;
      }
      relay({ kind: "message", data });
    });
    socket.addEventListener("close", () => relay({ kind: "status", status: "reconnecting" }));
  };
  return state;
}

/**
 * The bridge's test double as the chat harnesses run the page (see installFrameDouble), with the
 * gateway relay to the test's gateway.
 */
export function installRelayedDouble(setup: HarnessSetup): RelayState {
  return installRelayedPageDouble(setup).relay;
}

/** The same, with the double and its store, for a page that answers more commands itself. */
export function installRelayedPageDouble(setup: HarnessSetup): {
  double: NativeDouble;
  store: StoreDouble;
  relay: RelayState;
} {
  const { double, store } = installFrameDouble(setup);
  const relay = installGatewayRelay(double, setup.gatewayWs ?? "ws://127.0.0.1:9/ws");
  return { double, store, relay };
}
