// The session-level messages both ends build and read: the hello acknowledgement with its
// replay of missed messages, and the envelope of every message the page sends.
import type { OutboundType } from "./gateway-catalogue.js";

/** One missed message, replayed inside a hello acknowledgement. */
export interface ReplayEnvelope {
  replaySeq: number;
  type: string;
  data: Record<string, unknown>;
}

/** Feature switches by scope; the `client` map decides for this desktop. */
export interface FeatureProjection {
  global: Record<string, boolean>;
  role: Record<string, boolean>;
  client: Record<string, boolean>;
}

/** The gateway's answer to the hello: the runtime session and what was missed since `lastSeq`. */
export interface HelloAck {
  type: "hello_ack";
  sessionId: string;
  /** The token a later hello presents to resume this session. */
  sessionToken: string;
  resumed: boolean;
  missedMessages: ReplayEnvelope[];
  capabilities?: string[];
  features?: Partial<FeatureProjection>;
  planTier?: string;
}

/** A message of the page to the gateway: a catalogued type, its body under `data`. */
export interface OutboundMessage<T extends OutboundType = OutboundType> {
  type: T;
  /** Ties an answer to its request; repeated at the top level for the gateway's router. */
  requestId?: string;
  data: Record<string, unknown>;
}

/** Builds an outbound message; the type must be one the catalogue lists. */
export function outboundMessage<T extends OutboundType>(
  type: T,
  data: Record<string, unknown>,
  requestId?: string,
): OutboundMessage<T> {
  return requestId === undefined ? { type, data } : { type, requestId, data };
}
