// Reading gateway messages defensively: a field of the wrong type counts as absent.
import { isObject } from "../lib/json";

/** A gateway frame or its flattened body, as JSON gave it. */
export type GatewayRecord = Record<string, unknown>;

/** The value when it is a non-empty text, else null. */
export function readOptionalString(record: GatewayRecord, key: string): string | null {
  const value = record[key];
  return typeof value === "string" && value !== "" ? value : null;
}

export function readConversationId(record: GatewayRecord): string | null {
  return readOptionalString(record, "conversationId");
}

/**
 * One record of a message: its own fields overlaid by its `payload` object, or else by its
 * `data` object (never both), so an inner field, `type` included, wins over a top-level one.
 */
export function resolveGatewayPayload(frame: GatewayRecord): GatewayRecord {
  if (isObject(frame.payload)) return { ...frame, ...frame.payload };
  if (isObject(frame.data)) return { ...frame, ...frame.data };
  return frame;
}
