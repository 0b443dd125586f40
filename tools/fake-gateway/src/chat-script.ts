// Scripted agent replies to the desktop's chat turns: each `ai_chat_stream` turn is answered by
// the next reply of the script, which may start late, stream its chunks at a pace, stay open
// until the test finishes it, or never start until then.
import type { GatewayFrame } from "@quorvantel/shared";
import { streamReplyFrames, type ReplyCompletion } from "./chat-replies.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

export interface ScriptedReply {
  chunks: string[];
  /** Milliseconds between the turn and the reply's start. */
  delayMs?: number;
  /** Milliseconds between two chunks; all at once when absent. */
  chunkIntervalMs?: number;
  /**
   * "open": the reply starts and streams its chunks, and ends only when the test finishes the
   * turn; "silent": nothing at all is sent until then.
   */
  hold?: "open" | "silent";
  completion?: ReplyCompletion;
  error?: { code?: string; message?: string };
}

export interface ChatScript {
  /** The data of every turn received, in order. */
  readonly turns: readonly JsonObject[];
  /** Sends what the held reply of turn `index` (from 0) still owes; false when it holds nothing. */
  finish(index: number): boolean;
  /** Resolves with the turns once at least `count` have arrived. */
  waitForTurns(count: number, timeoutMs?: number): Promise<readonly JsonObject[]>;
  stop(): void;
}

/** What a turn past the end of the script gets: a short reply naming the turn. */
function fallbackReply(index: number): ScriptedReply {
  return { chunks: [`Scripted reply `, `to turn ${String(index + 1)}.`] };
}

export function scriptChatReplies(
  gateway: Pick<FakeGateway, "send" | "onFrame">,
  replies: readonly ScriptedReply[],
): ChatScript {
  const turns: JsonObject[] = [];
  const owed = new Map<number, () => void>();
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const waiters = new Set<() => void>();

  const later = (ms: number, run: () => void) => {
    const timer = setTimeout(() => {
      timers.delete(timer);
      run();
    }, ms);
    timers.add(timer);
  };

  /** Sends frames one after another, `interval` ms apart (at once without an interval). */
  const sendPaced = (frames: GatewayFrame[], connection: number, interval?: number) => {
    if (interval === undefined) {
      for (const frame of frames) gateway.send(frame, { connection });
      return;
    }
    frames.forEach((frame, at) => later(at * interval, () => gateway.send(frame, { connection })));
  };

  const answer = (index: number, turn: JsonObject, connection: number) => {
    const reply = replies[index] ?? fallbackReply(index);
    const conversationId =
      typeof turn.conversationId === "string" ? turn.conversationId : undefined;
    const { frames } = streamReplyFrames({
      chunks: reply.chunks,
      ...(conversationId === undefined ? {} : { conversationId }),
      ...(reply.completion === undefined ? {} : { completion: reply.completion }),
      ...(reply.error === undefined ? {} : { error: reply.error }),
    });
    const last = frames.length - 1;
    const start = () => {
      if (reply.hold === "silent") {
        owed.set(index, () => sendPaced(frames, connection, reply.chunkIntervalMs));
      } else if (reply.hold === "open") {
        sendPaced(frames.slice(0, last), connection, reply.chunkIntervalMs);
        owed.set(index, () => sendPaced(frames.slice(last), connection));
      } else {
        sendPaced(frames, connection, reply.chunkIntervalMs);
      }
    };
    if (reply.delayMs === undefined) start();
    else later(reply.delayMs, start);
  };

  const undo = gateway.onFrame(({ connection, frame }) => {
    if (frame?.type !== "ai_chat_stream" || !isObject(frame.data)) return;
    const index = turns.push(frame.data) - 1;
    answer(index, frame.data, connection);
    for (const wake of waiters) wake();
  });

  return {
    turns,
    finish: (index) => {
      const send = owed.get(index);
      if (send === undefined) return false;
      owed.delete(index);
      send();
      return true;
    },
    waitForTurns: (count, timeoutMs = 10_000) =>
      new Promise((resolve, reject) => {
        const check = () => {
          if (turns.length < count) return;
          waiters.delete(check);
          clearTimeout(timeout);
          resolve(turns);
        };
        const timeout = setTimeout(() => {
          waiters.delete(check);
          reject(new Error(`${String(turns.length)} of ${String(count)} chat turns arrived`));
        }, timeoutMs);
        waiters.add(check);
        check();
      }),
    stop: () => {
      undo();
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
      owed.clear();
    },
  };
}
