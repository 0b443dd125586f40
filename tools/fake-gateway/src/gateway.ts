import { createServer as createHttpServer, type Server } from "node:http";
import { createServer as createHttpsServer } from "node:https";
import type { AddressInfo } from "node:net";
import { WebSocketServer } from "ws";
import type { GatewayFrame } from "@quorvantel/shared";
import { ConnectionHub, type HelloAckGrants, type RecordedHandshake } from "./connections.js";
import { answerControl, CONTROL_PREFIX } from "./control.js";
import { answersRequest, ownRequestId, type OutgoingFrame, type RecordedFrame } from "./frames.js";
import { requestUrl, serveRequests } from "./http-io.js";
import { RouteTable, type RouteHandler, type RouteReply } from "./routes.js";
import type { ScriptRule } from "./script.js";

export const WS_PATH = "/ws";
const HOST = "127.0.0.1";
const DEFAULT_WAIT_MS = 5000;
const NORMAL_CLOSURE = 1000;

export interface FakeGatewayOptions {
  /** 0 or absent picks a free port. */
  port?: number;
  tls?: { cert: string | Buffer; key: string | Buffer };
  /** Capabilities, feature flags and plan tier every hello_ack carries (none by default). */
  helloAck?: HelloAckGrants;
}

export interface SendOptions {
  connection?: number | undefined;
  repeat?: number | undefined;
}

export interface RequestOptions {
  connection?: number | undefined;
  timeoutMs?: number | undefined;
  /** Takes only a frame of this type for the answer (the desktop may send others with the id). */
  answerType?: string | undefined;
}

export interface FakeGateway {
  readonly port: number;
  readonly httpUrl: string;
  readonly wsUrl: string;
  /** Every frame received on any connection, in arrival order. */
  readonly frames: readonly RecordedFrame[];
  /** The opening request of every connection, in order. */
  readonly handshakes: readonly RecordedHandshake[];
  route(method: string, path: string, answer: RouteHandler | RouteReply): void;
  /**
   * Sends to the given connection, or to every open one, `repeat` times (default once);
   * returns how many connections it reached. Replayable messages get a `replaySeq` of the
   * connection's session.
   */
  send(frame: OutgoingFrame, options?: SendOptions): number;
  /**
   * Keeps a replayable message in the most recent session without sending it, as if the
   * desktop had missed it; a resumed session replays it. Answers its `replaySeq`.
   */
  hold(frame: GatewayFrame): number;
  /** Sends bytes unchanged as one text frame (valid UTF-8 or not) or binary frame. */
  sendRaw(bytes: Buffer, options?: SendOptions & { binary?: boolean | undefined }): number;
  /**
   * Sends a request the desktop answers (a frame with a string `requestId` at its top level or
   * in its data, as the gateway's "file_list" or "get_conversation") and resolves with the first
   * frame received after it that carries the same `requestId`, at its top level or in its data.
   */
  request(frame: GatewayFrame, options?: RequestOptions): Promise<GatewayFrame>;
  /** The first recorded frame, already received or still to come, that the predicate accepts. */
  waitForFrame(
    accepts: (frame: RecordedFrame) => boolean,
    timeoutMs?: number,
  ): Promise<RecordedFrame>;
  /** The id of the oldest connection that no earlier call returned, waiting for one if needed. */
  waitForConnection(timeoutMs?: number): Promise<number>;
  /** Closes every connection with a closing handshake; resolves when all have closed. */
  closeConnections(code?: number): Promise<void>;
  /** Drops every connection with a TCP reset. */
  resetConnections(): void;
  /** Ends every connection's stream without a closing handshake. */
  dropConnections(): void;
  /** Stops reading from every open connection for `ms` milliseconds. */
  pauseReading(ms: number): void;
  script(rule: ScriptRule): void;
  /** Calls the listener with every frame received from now on (after the scripted replies). */
  onFrame(listener: (recorded: RecordedFrame) => void): () => void;
  /** Forgets recorded frames and handshakes, sessions, routes and script rules; connections
   * stay open. */
  clear(): void;
  close(): Promise<void>;
}

export async function startFakeGateway(options: FakeGatewayOptions = {}): Promise<FakeGateway> {
  const routes = new RouteTable();
  const hub = new ConnectionHub(options.helloAck);
  const server: Server = options.tls
    ? createHttpsServer({ cert: options.tls.cert, key: options.tls.key })
    : createHttpServer();
  const sockets = new WebSocketServer({ noServer: true });

  server.on("upgrade", (req, socket, head) => {
    if (requestUrl(req).pathname !== WS_PATH) {
      socket.end("HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n");
      return;
    }
    sockets.handleUpgrade(req, socket, head, (ws) => hub.accept(ws, req));
  });

  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, HOST, () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  const secure = options.tls !== undefined;

  const gateway: FakeGateway = {
    port,
    httpUrl: `${secure ? "https" : "http"}://${HOST}:${String(port)}`,
    wsUrl: `${secure ? "wss" : "ws"}://${HOST}:${String(port)}${WS_PATH}`,
    frames: hub.frames,
    handshakes: hub.handshakes,
    route: (method, path, answer) => routes.set(method, path, answer),
    send: (frame, sendOptions) => hub.send(frame, sendOptions?.connection, sendOptions?.repeat),
    hold: (frame) => hub.hold({ ...frame }),
    sendRaw: (bytes, sendOptions) =>
      hub.sendRaw(bytes, sendOptions?.binary ?? false, sendOptions?.connection),
    request: async (frame, requestOptions = {}) => {
      const requestId = ownRequestId(frame);
      if (requestId === undefined) throw new Error(`${frame.type} carries no requestId`);
      const { answerType } = requestOptions;
      // Frames arrive on later turns of the event loop: none received from here on can be
      // missed, and none received before can be taken for the answer.
      const earlier = new Set(hub.frames);
      hub.send(frame, requestOptions.connection);
      const answer = await hub.waitForFrame(
        (recorded) =>
          !earlier.has(recorded) &&
          answersRequest(recorded.frame, requestId) &&
          (answerType === undefined || recorded.frame?.type === answerType),
        requestOptions.timeoutMs ?? DEFAULT_WAIT_MS,
      );
      // answersRequest accepts parsed frames only.
      if (answer.frame === null) throw new Error("an unparsed frame was taken for an answer");
      return answer.frame;
    },
    waitForFrame: (accepts, timeoutMs = DEFAULT_WAIT_MS) => hub.waitForFrame(accepts, timeoutMs),
    waitForConnection: (timeoutMs = DEFAULT_WAIT_MS) => hub.waitForConnection(timeoutMs),
    closeConnections: (code = NORMAL_CLOSURE) => hub.closeAll(code),
    resetConnections: () => hub.resetAll(),
    dropConnections: () => hub.dropAll(),
    pauseReading: (ms) => hub.pauseReading(ms),
    script: (rule) => hub.script(rule),
    onFrame: (listener) => hub.onFrame(listener),
    clear: () => {
      hub.clear();
      routes.clear();
    },
    close: async () => {
      hub.shutdown();
      await new Promise<void>((resolve) => sockets.close(() => resolve()));
      server.closeAllConnections();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    },
  };

  server.on(
    "request",
    serveRequests((request) =>
      request.path.startsWith(CONTROL_PREFIX)
        ? answerControl(gateway, request)
        : routes.answer(request),
    ),
  );

  return gateway;
}
