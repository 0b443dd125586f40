// The one failure type of the REST client, and how native rejections and gateway error bodies
// become one.
import { isObject } from "../json";

export class ApiError extends Error {
  readonly status: number;
  readonly code: string | undefined;
  readonly details: unknown;

  constructor(status: number, message: string, code?: string, details?: unknown) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.code = code;
    this.details = details;
  }
}

/**
 * Awaits a native command. Its rejections are texts (the core's message) and become ApiError
 * with status 0; a rejection that is already an error object passes unchanged.
 */
export async function callNative<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch (error) {
    if (error instanceof Error) throw error;
    throw new ApiError(0, typeof error === "string" ? error : "Native request failed");
  }
}

/** The error of a non-2xx gateway answer: its envelope's error, else "HTTP <status>". */
export function envelopeError(status: number, body: unknown): ApiError {
  const error = isObject(body) && isObject(body.error) ? body.error : undefined;
  if (error === undefined) return new ApiError(status, `HTTP ${status}`);
  const message = typeof error.message === "string" ? error.message : `HTTP ${status}`;
  const code = typeof error.code === "string" ? error.code : undefined;
  return new ApiError(status, message, code, error.details);
}

/**
 * The error of a failed preference or catalogue request, whose bodies are either an envelope
 * error or a bare {message}.
 */
export function parseModelSelectionError(status: number, body: unknown): ApiError {
  if (isObject(body) && isObject(body.error)) return envelopeError(status, body);
  if (isObject(body) && typeof body.message === "string") {
    return new ApiError(status, body.message);
  }
  return new ApiError(status, `HTTP ${status}`);
}
