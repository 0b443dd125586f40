import type { GatewayFrame } from "@quorvantel/shared";
import type { RawData } from "ws";
import { parseJsonObject } from "./json.js";

/** A frame the gateway received, in arrival order across all connections. */
export interface RecordedFrame {
  connection: number;
  binary: boolean;
  /** The frame's text; base64 of its bytes when `binary` is set. */
  data: string;
  /** The parsed frame when the text is a JSON object with a string `type`. */
  frame: GatewayFrame | null;
}

/** What tests hand over to be sent: raw text, or a frame to encode as JSON. */
export type OutgoingFrame = string | GatewayFrame;

export function recordFrame(connection: number, raw: RawData, binary: boolean): RecordedFrame {
  const bytes = Array.isArray(raw)
    ? Buffer.concat(raw)
    : Buffer.isBuffer(raw)
      ? raw
      : Buffer.from(raw);
  if (binary) {
    return { connection, binary, data: bytes.toString("base64"), frame: null };
  }
  const data = bytes.toString("utf8");
  return { connection, binary, data, frame: parseFrame(data) };
}

export function parseFrame(text: string): GatewayFrame | null {
  const value = parseJsonObject(text);
  return typeof value?.type === "string" ? { ...value, type: value.type } : null;
}

export function frameText(frame: OutgoingFrame): string {
  return typeof frame === "string" ? frame : JSON.stringify(frame);
}

/** The frame's own `requestId` when it is a non-empty string, at its top level or in its data. */
export function requestIdOf(
  frame: GatewayFrame,
  where: "top" | "data" = "top",
): string | undefined {
  const holder = where === "top" ? frame : frame.data;
  if (typeof holder !== "object" || holder === null) return undefined;
  const id = (holder as Record<string, unknown>).requestId;
  return typeof id === "string" && id !== "" ? id : undefined;
}

/** The frame's `requestId`, at its top level or else in its data. */
export function ownRequestId(frame: GatewayFrame): string | undefined {
  return requestIdOf(frame) ?? requestIdOf(frame, "data");
}

/** Whether a frame answers the request with this id: the id at its top level or in its data. */
export function answersRequest(frame: GatewayFrame | null, requestId: string): boolean {
  return (
    frame !== null && (requestIdOf(frame) === requestId || requestIdOf(frame, "data") === requestId)
  );
}
