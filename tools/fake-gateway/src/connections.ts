import type { Socket } from "node:net";
import { TLSSocket } from "node:tls";
import type { WebSocket } from "ws";
import { frameText, recordFrame, type OutgoingFrame, type RecordedFrame } from "./frames.js";
import { ruleMatches, type ScriptRule } from "./script.js";
import { Waiters } from "./waiters.js";

/** Sending to a connection that is not there. */
export class ConnectionError extends Error {}

interface Connection {
  ws: WebSocket;
  socket: Socket;
}

/** The open WebSocket connections, what they sent, and the rules that answer them. */
export class ConnectionHub {
  readonly frames: RecordedFrame[] = [];
  readonly #open = new Map<number, Connection>();
  #rules: ScriptRule[] = [];
  #lastId = 0;
  #lastAwaitedId = 0;
  readonly #frameWaiters = new Waiters<RecordedFrame>();
  readonly #connectionWaiters = new Waiters<number>();

  accept(ws: WebSocket, socket: Socket): void {
    const id = ++this.#lastId;
    this.#open.set(id, { ws, socket });
    ws.on("message", (raw, binary) => {
      this.#received(recordFrame(id, raw, binary));
    });
    ws.on("close", () => this.#open.delete(id));
    // A reset or a client vanishing surfaces as an error; the close event that follows cleans up.
    ws.on("error", () => undefined);
    this.#connectionWaiters.notify(id);
  }

  /** Sends to one connection, or to every open one; returns how many it reached. */
  send(frame: OutgoingFrame, connection?: number): number {
    const targets = connection === undefined ? [...this.#open.keys()] : [connection];
    if (targets.length === 0) throw new ConnectionError("no open connection");
    for (const id of targets) {
      const target = this.#open.get(id);
      if (target === undefined) throw new ConnectionError(`connection ${String(id)} is not open`);
      target.ws.send(frameText(frame));
    }
    return targets.length;
  }

  script(rule: ScriptRule): void {
    this.#rules.push(rule);
  }

  /** Forgets recorded frames and rules; open connections stay. */
  clear(): void {
    this.frames.length = 0;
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

  /** Ends every connection at once and fails any pending waits. */
  shutdown(): void {
    for (const { ws } of this.#open.values()) ws.terminate();
    const closed = new Error("fake gateway closed");
    this.#frameWaiters.rejectAll(closed);
    this.#connectionWaiters.rejectAll(closed);
  }

  #received(recorded: RecordedFrame): void {
    this.frames.push(recorded);
    this.#frameWaiters.notify(recorded);
    for (const rule of this.#rules) {
      if (!ruleMatches(rule, recorded)) continue;
      for (const reply of rule.reply) this.send(reply, recorded.connection);
    }
  }
}

function resetSocket(socket: Socket): void {
  // Only a TCP handle can send the reset; under TLS it belongs to the socket that the TLS
  // socket wraps, which Node keeps as `_parent`.
  const tcp =
    socket instanceof TLSSocket ? (socket as TLSSocket & { _parent: Socket })._parent : socket;
  tcp.resetAndDestroy();
}
