import type { OutgoingFrame } from "./frames.js";
import { isObject, type JsonObject } from "./json.js";

/** A control request the gateway cannot act on; answered with 400 and the message. */
export class BadControlRequest extends Error {}

export function parseObject(text: string): JsonObject {
  if (text.trim() === "") return {};
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw new BadControlRequest("body is not JSON");
  }
  if (!isObject(value)) throw new BadControlRequest("body is not a JSON object");
  return value;
}

export function requiredString(body: JsonObject, key: string): string {
  const value = body[key];
  if (typeof value !== "string") throw new BadControlRequest(`"${key}" must be a string`);
  return value;
}

export function optionalNumber(body: JsonObject, key: string): number | undefined {
  const value = body[key];
  if (value === undefined) return undefined;
  if (typeof value !== "number" || !Number.isInteger(value)) {
    throw new BadControlRequest(`"${key}" must be an integer`);
  }
  return value;
}

export function optionalPositive(body: JsonObject, key: string): number | undefined {
  const value = optionalNumber(body, key);
  if (value !== undefined && value < 1) throw new BadControlRequest(`"${key}" must be at least 1`);
  return value;
}

export function optionalBoolean(body: JsonObject, key: string): boolean | undefined {
  const value = body[key];
  if (value !== undefined && typeof value !== "boolean") {
    throw new BadControlRequest(`"${key}" must be a boolean`);
  }
  return value;
}

/** Bytes given as base64 text. */
export function requiredBase64(body: JsonObject, key: string): Buffer {
  const value = requiredString(body, key);
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(value) || value.length % 4 !== 0) {
    throw new BadControlRequest(`"${key}" must be base64`);
  }
  return Buffer.from(value, "base64");
}

/** A close code a WebSocket may send: the defined protocol codes, or 3000-4999. */
export function optionalCloseCode(body: JsonObject, key: string): number | undefined {
  const code = optionalNumber(body, key);
  const sendable =
    code === undefined ||
    (code >= 1000 && code <= 1014 && ![1004, 1005, 1006].includes(code)) ||
    (code >= 3000 && code <= 4999);
  if (!sendable) throw new BadControlRequest(`"${key}" is not a close code that can be sent`);
  return code;
}

export function optionalStringMap(
  body: JsonObject,
  key: string,
): Record<string, string> | undefined {
  const value = body[key];
  if (value === undefined) return undefined;
  if (!isObject(value) || !Object.values(value).every((item) => typeof item === "string")) {
    throw new BadControlRequest(`"${key}" must be an object of strings`);
  }
  return value as Record<string, string>;
}

export function optionalObject(body: JsonObject, key: string): JsonObject {
  const value = body[key] ?? {};
  if (!isObject(value)) throw new BadControlRequest(`"${key}" must be an object`);
  return value;
}

/** A frame to send: raw text, or an object with a string `type`. */
export function outgoingFrame(value: unknown, where: string): OutgoingFrame {
  if (typeof value === "string") return value;
  if (isObject(value) && typeof value.type === "string") return { ...value, type: value.type };
  throw new BadControlRequest(`${where} must be a string or an object with a string "type"`);
}

export function outgoingFrames(body: JsonObject, key: string): OutgoingFrame[] {
  const value = body[key];
  if (!Array.isArray(value)) throw new BadControlRequest(`"${key}" must be an array`);
  return value.map((item, index) => outgoingFrame(item, `"${key}"[${String(index)}]`));
}
