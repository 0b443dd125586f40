import { randomUUID } from "node:crypto";
import { isReplayBufferedType, type HelloAck, type ReplayEnvelope } from "@quorvantel/shared";
import type { Hello } from "./hello.js";
import { isObject } from "./json.js";

/** A gateway session: its resume token and the numbered messages sent in it. */
export interface Session {
  readonly id: string;
  readonly token: string;
  lastSeq: number;
  readonly sent: ReplayEnvelope[];
}

/** Sessions by resume token; a hello with a known token resumes its session. */
export class SessionTable {
  readonly #byToken = new Map<string, Session>();
  #latest: Session | undefined;

  /** The session the most recent hello joined. */
  get latest(): Session | undefined {
    return this.#latest;
  }

  /** The session a hello joins, and the acknowledgement that answers it. */
  join(hello: Hello): { session: Session; ack: HelloAck } {
    const known =
      hello.sessionToken === undefined ? undefined : this.#byToken.get(hello.sessionToken);
    const resumed = known !== undefined && hello.resuming !== false;
    const session = resumed ? known : this.#open();
    this.#latest = session;
    const after = hello.lastSeq ?? 0;
    return {
      session,
      ack: {
        type: "hello_ack",
        sessionId: session.id,
        sessionToken: session.token,
        resumed,
        missedMessages: resumed ? session.sent.filter((m) => m.replaySeq > after) : [],
        // This gateway plays tool approvals, single and batched.
        features: { client: { tool_approval: true, batch_approval: true } },
      },
    };
  }

  clear(): void {
    this.#byToken.clear();
    this.#latest = undefined;
  }

  #open(): Session {
    const session: Session = { id: randomUUID(), token: randomUUID(), lastSeq: 0, sent: [] };
    this.#byToken.set(session.token, session);
    return session;
  }
}

/**
 * Numbers a replayable message for its session (adding `replaySeq` unless it has one) and
 * keeps it for replay; other frames pass unchanged.
 */
export function numberFrame(
  session: Session | undefined,
  frame: Record<string, unknown>,
): Record<string, unknown> {
  if (session === undefined || typeof frame.type !== "string") return frame;
  if (!isReplayBufferedType(frame.type)) return frame;
  const replaySeq = typeof frame.replaySeq === "number" ? frame.replaySeq : session.lastSeq + 1;
  session.lastSeq = Math.max(session.lastSeq, replaySeq);
  session.sent.push({ replaySeq, type: frame.type, data: isObject(frame.data) ? frame.data : {} });
  return { ...frame, replaySeq };
}
