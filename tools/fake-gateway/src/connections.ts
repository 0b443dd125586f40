import type { IncomingMessage } from "node:http";
import type { Socket } from "node:net";
import { TLSSocket } from "node:tls";
import type { WebSocket } from "ws";
import type { HelloAck } from "@quorvantel/shared";
import { frameText, recordFrame, type OutgoingFrame, type RecordedFrame } from "./frames.js";
import { helloProblem, readHello } from "./hello.js";
import { ruleMatches, type ScriptRule } from "./script.js";
import { numberFrame, SessionTable, type Session } from "./sessions.js";
import { Waiters } from "./waiters.js";

/** Sending to a connection that is not there. */
export class ConnectionError extends Error {}

/** The opening request of one WebSocket connection. */
export interface RecordedHandshake {
  connection: number;
  /** The request target, path and query. */
  url: string;
  /** Header names and values as sent, in order. */
  headers: [string, string][];
}

/** What the gateway grants every session it acknowledges, beside the session itself. */
export type HelloAckGrants = Pick<HelloAck, "capabilities" | "features" | "planTier">;

/** Close code for a hello the gateway refuses. */
const POLICY_VIOLATION = 1008;

interface Connection {
  ws: WebSocket;
  socket: Socket;
  session?: Session;
}

/** The open WebSocket connections, what they sent, and the rules that answer them. */
export class ConnectionHub {
  readonly frames: RecordedFrame[] = [];
  readonly handshakes: RecordedHandshake[] = [];
  readonly #open = new Map<number, Connection>();
  readonly #sessions = new SessionTable();
  #rules: ScriptRule[] = [];
  #lastId = 0;
  #lastAwaitedId = 0;
  readonly #frameWaiters = new Waiters<RecordedFrame>();
  readonly #connectionWaiters = new Waiters<number>();
  readonly #listeners = new Set<(recorded: RecordedFrame) => void>();
  readonly #grants: HelloAckGrants;

  constructor(grants: HelloAckGrants = {}) {
    this.#grants = grants;
  }

  accept(ws: WebSocket, request: IncomingMessage): void {
    const id = ++this.#lastId;
    this.#open.set(id, { ws, socket: request.socket });
    this.handshakes.push({
      connection: id,
      url: request.url ?? "",
      headers: pairs(request.rawHeaders),
    });
    ws.on("message", (raw, binary) => {
      this.#received(recordFrame(id, raw, binary));
    });
    ws.on("close", () => this.#open.delete(id));
    // A reset or a client vanishing surfaces as an error; the close event that follows cleans up.
    ws.on("error", () => undefined);
    this.#connectionWaiters.notify(id);
  }

  /**
   * Sends to one connection, or to every open one; returns how many it reached. A replayable
   * message to a connection with a session is numbered for it; `repeat` sends it that many
   * times (each copy numbered anew).
   */
  send(frame: OutgoingFrame, connection?: number, repeat = 1): number {
    return this.#each(connection, (target) => {
      // Corked, a burst leaves in a few large writes instead of one write per frame.
      target.socket.cork();
      for (let i = 0; i < repeat; i++) {
        const numbered =
          typeof frame === "string" ? frame : numberFrame(target.session, { ...frame });
        target.ws.send(frameText(numbered as OutgoingFrame));
      }
      process.nextTick(() => target.socket.uncork());
    });
  }

  /**
   * Numbers a replayable message in the most recent session and keeps it without sending it:
   * what the desktop missed while away, replayed when it resumes. Answers its number.
   */
  hold(frame: Record<string, unknown>): number {
    const session = this.#sessions.latest;
    if (session === undefined) throw new ConnectionError("no session to hold a message for");
    const numbered = numberFrame(session, frame);
    if (typeof numbered.replaySeq !== "number") {
      throw new ConnectionError(`${String(frame.type)} is not replayed on resume`);
    }
    return numbered.replaySeq;
  }

  /** Sends bytes unchanged as one text or binary frame (a text need not be UTF-8). */
  sendRaw(bytes: Buffer, binary: boolean, connection?: number): number {
    return this.#each(connection, (target) => target.ws.send(bytes, { binary }));
  }

  script(rule: ScriptRule): void {
    this.#rules.push(rule);
  }

  /** Calls the listener with every frame received from now on; returns the undo. */
  onFrame(listener: (recorded: RecordedFrame) => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  /** Forgets recorded frames, handshakes, sessions and rules; open connections stay. */
  clear(): void {
    this.frames.length = 0;
    this.handshakes.length = 0;
    this.#sessions.clear();
    this.#rules = [];
  }

  /** Resolves with the first recorded frame, earlier or later, that the predicate accepts. */
  waitForFrame(
    accepts: (frame: RecordedFrame) => boolean,
    timeoutMs: number,
  ): Promise<RecordedFrame> {
    const earlier = this.frames.find(accepts);
    if (earlier !== undefined) return Promise.resolve(earlier);
    return this.#frameWaiters.wait(accepts, timeoutMs, "a matching frame");
  }

  /** Resolves with the id of the oldest connection not yet handed out by an earlier call. */
  async waitForConnection(timeoutMs: number): Promise<number> {
    const after = this.#lastAwaitedId;
    const id =
      this.#lastId > after
        ? after + 1
        : await this.#connectionWaiters.wait((next) => next > after, timeoutMs, "a connection");
    this.#lastAwaitedId = Math.max(this.#lastAwaitedId, id);
    return id;
  }

  /** Starts the closing handshake on every open connection; resolves once all have closed. */
  closeAll(code: number): Promise<void> {
    const closing = [...this.#open.values()].map(
      ({ ws }) =>
        new Promise<void>((resolve) => {
          ws.once("close", () => resolve());
          ws.close(code);
        }),
    );
    return Promise.all(closing).then(() => undefined);
  }

  /** Drops every connection with a TCP reset, without a closing handshake. */
  resetAll(): void {
    for (const { socket } of this.#open.values()) resetSocket(socket);
  }

  /** Ends every connection's stream (TLS close and TCP FIN) without a closing handshake. */
  dropAll(): void {
    for (const { socket } of this.#open.values()) socket.end();
  }

  /** Stops reading from every open connection for a while, so the peers' writes back up. */
  pauseReading(ms: number): void {
    for (const { socket } of this.#open.values()) {
      socket.pause();
      setTimeout(() => socket.resume(), ms);
    }
  }

  /** Ends every connection at once and fails any pending waits. */
  shutdown(): void {
    for (const { ws } of this.#open.values()) ws.terminate();
    const closed = new Error("fake gateway closed");
    this.#frameWaiters.rejectAll(closed);
    this.#connectionWaiters.rejectAll(closed);
  }

  #each(connection: number | undefined, act: (target: Connection) => void): number {
    const targets = connection === undefined ? [...this.#open.keys()] : [connection];
    if (targets.length === 0) throw new ConnectionError("no open connection");
    for (const id of targets) {
      const target = this.#open.get(id);
      if (target === undefined) throw new ConnectionError(`connection ${String(id)} is not open`);
      act(target);
    }
    return targets.length;
  }

  #received(recorded: RecordedFrame): void {
    this.frames.push(recorded);
    this.#frameWaiters.notify(recorded);
    if (recorded.frame?.type === "hello") this.#answerHello(recorded);
    for (const rule of this.#rules) {
      if (recorded.frame === null || !ruleMatches(rule, recorded)) continue;
      const replies = typeof rule.reply === "function" ? rule.reply(recorded.frame) : rule.reply;
      for (const reply of replies) this.send(reply, recorded.connection);
    }
    for (const listener of [...this.#listeners]) listener(recorded);
  }

  /** A valid hello joins a session and is acknowledged; any other is refused and closed. */
  #answerHello(recorded: RecordedFrame): void {
    const target = this.#open.get(recorded.connection);
    if (target === undefined) return;
    const frame: unknown = recorded.frame;
    const problem = helloProblem(frame);
    if (problem !== null) {
      target.ws.send(JSON.stringify({ type: "error", message: `invalid hello: ${problem}` }));
      target.ws.close(POLICY_VIOLATION, "invalid hello");
      return;
    }
    const { session, ack } = this.#sessions.join(readHello(frame as Record<string, unknown>));
    target.session = session;
    target.ws.send(JSON.stringify(withGrants(ack, this.#grants)));
  }
}

/** The session's acknowledgement with the gateway's grants; granted client features add to its own. */
function withGrants(ack: HelloAck, grants: HelloAckGrants): HelloAck {
  const client = { ...ack.features?.client, ...grants.features?.client };
  return { ...ack, ...grants, features: { ...ack.features, ...grants.features, client } };
}

function pairs(raw: string[]): [string, string][] {
  const out: [string, string][] = [];
  for (let i = 0; i + 1 < raw.length; i += 2) out.push([raw[i] ?? "", raw[i + 1] ?? ""]);
  return out;
}

function resetSocket(socket: Socket): void {
  // Only a TCP handle can send the reset; under TLS it belongs to the socket that the TLS
  // socket wraps, which Node keeps as `_parent`.
  const tcp =
    socket instanceof TLSSocket ? (socket as TLSSocket & { _parent: Socket })._parent : socket;
  tcp.resetAndDestroy();
}
