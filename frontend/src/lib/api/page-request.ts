// Requests the page sends to the gateway itself (outside the desktop shell, and for the few
// calls that always go direct).
import { ApiError, envelopeError } from "./api-error";

export interface PageRequest {
  method?: "GET" | "POST" | "PUT" | "DELETE";
  token?: string | null;
  /** Sent as JSON; a text is sent as it is. */
  body?: unknown;
  /** Cancels the request. */
  signal?: AbortSignal;
}

export interface PageAnswer {
  status: number;
  ok: boolean;
  /** The body parsed as JSON; undefined when it is not JSON. */
  body: unknown;
}

/** The gateway base address and a path, without doubling the slash between them. */
export function gatewayUrl(base: string, path: string): string {
  return `${base.replace(/\/$/, "")}${path}`;
}

export async function pageRequest(
  base: string,
  path: string,
  request: PageRequest = {},
): Promise<PageAnswer> {
  const headers: Record<string, string> = {};
  let body: string | undefined;
  if (request.body !== undefined) {
    headers["Content-Type"] = "application/json";
    body = typeof request.body === "string" ? request.body : JSON.stringify(request.body);
  }
  if (request.token) headers.Authorization = `Bearer ${request.token}`;
  const response = await fetch(gatewayUrl(base, path), {
    method: request.method ?? "GET",
    headers,
    body,
    signal: request.signal,
  });
  const text = await response.text();
  return { status: response.status, ok: response.ok, body: parseJson(text) };
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    // A body that is not JSON: the caller reports the reply by its status.
    return undefined;
  }
}

/** The data of a gateway envelope, or the ApiError the answer stands for. */
export function unwrap(answer: PageAnswer): unknown {
  if (!answer.ok) throw envelopeError(answer.status, answer.body);
  const body = answer.body;
  if (
    typeof body !== "object" ||
    body === null ||
    (body as { success?: unknown }).success !== true
  ) {
    throw new ApiError(answer.status, "Unexpected response shape");
  }
  return (body as { data?: unknown }).data;
}

/** Sends a request and unwraps its envelope. */
export async function pageCall<T = unknown>(
  base: string,
  path: string,
  request?: PageRequest,
): Promise<T> {
  return unwrap(await pageRequest(base, path, request)) as T;
}
