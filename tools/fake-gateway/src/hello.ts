/** What the gateway checks in a desktop runtime's hello frame. */
import { isObject, type JsonObject } from "./json.js";

const REQUIRED_STRINGS = ["token", "deviceId", "platform", "clientVersion", "timestamp"] as const;
const OPTIONAL_STRINGS = ["sessionToken", "osVersion", "shell", "workspaceRoot"] as const;

/** A valid hello, as far as the gateway reads it. */
export interface Hello {
  token: string;
  sessionToken?: string;
  lastSeq?: number;
  resuming?: boolean;
}

/** The hello's first problem, or null when the frame is a valid hello. */
export function helloProblem(frame: unknown): string | null {
  if (!isObject(frame)) return "not a JSON object";
  if (frame.type !== "hello") return '"type" must be "hello"';
  if (frame.role !== "desktop_app") return '"role" must be "desktop_app"';
  for (const key of REQUIRED_STRINGS) {
    if (typeof frame[key] !== "string" || frame[key] === "") return `"${key}" must be a text`;
  }
  for (const key of OPTIONAL_STRINGS) {
    if (key in frame && typeof frame[key] !== "string") return `"${key}" must be a text`;
  }
  if ("lastSeq" in frame && !isSequenceNumber(frame.lastSeq)) {
    return '"lastSeq" must be a whole number of at least 0';
  }
  if ("resuming" in frame && typeof frame.resuming !== "boolean") {
    return '"resuming" must be a boolean';
  }
  if (!isTextList(frame.capabilities)) return '"capabilities" must be a list of texts';
  const metadata = frame.metadata;
  if (!isObject(metadata) || !isTextList(metadata.runtimeCapabilities)) {
    return '"metadata.runtimeCapabilities" must be a list of texts';
  }
  return null;
}

/** Reads a frame that helloProblem accepted. */
export function readHello(frame: JsonObject): Hello {
  return {
    token: frame.token as string,
    ...(typeof frame.sessionToken === "string" && { sessionToken: frame.sessionToken }),
    ...(typeof frame.lastSeq === "number" && { lastSeq: frame.lastSeq }),
    ...(typeof frame.resuming === "boolean" && { resuming: frame.resuming }),
  };
}

function isSequenceNumber(value: unknown): boolean {
  return typeof value === "number" && Number.isSafeInteger(value) && value >= 0;
}

function isTextList(value: unknown): boolean {
  return Array.isArray(value) && value.every((item) => typeof item === "string");
}
