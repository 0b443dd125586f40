// The key requests over the gateway WebSocket: store a key or a multi-field credential, delete
// a key, discover a provider's models, verify a model. Each request carries its own id and
// time-out; the gateway's reply with that id settles it. A key travels once, in the request that
// stores it, and is kept nowhere: not in the pending entry, not in an error text, not in a log.
import {
  AZURE_DEFAULT_API_VERSION,
  BYOK_KEY_REQUESTS,
  type ByokModelHealthStatus,
  type DiscoveredModel,
  type DiscoverModelsResponse,
  type MultiFieldByokConfig,
  type VerifyByokModelResponse,
} from "@quorvantel/shared";
import { isObject } from "../lib/json";
import type { GatewayRecord } from "./gateway-record";
import { wsSend } from "./ws-commands";
import { errorMessage } from "../lib/failure-text";

/** A failed key request; `code` is the gateway's error code when it gave one. */
export class ByokRequestError extends Error {
  readonly code: string | undefined;

  constructor(message: string, code?: string) {
    super(message);
    this.name = "ByokRequestError";
    this.code = code;
  }
}

export const BYOK_TIMEOUT_TEXT = "BYOK request timed out";
const FALLBACK_FAILURE_TEXT = "BYOK request failed";
const REDACTED = "[redacted]";

interface PendingRequest {
  resolve(data: unknown): void;
  reject(error: ByokRequestError): void;
  timer: ReturnType<typeof setTimeout>;
}

const pending = new Map<string, PendingRequest>();

/** How many key requests wait for their reply (for tests and diagnostics). */
export function pendingByokRequestCount(): number {
  return pending.size;
}

function settle(requestId: string, outcome: { data: unknown } | { error: ByokRequestError }): void {
  const entry = pending.get(requestId);
  if (entry === undefined) return;
  pending.delete(requestId);
  clearTimeout(entry.timer);
  if ("error" in outcome) entry.reject(outcome.error);
  else entry.resolve(outcome.data);
}

function failureOf(error: unknown): ByokRequestError {
  if (error instanceof ByokRequestError) return error;
  return new ByokRequestError(errorMessage(error));
}

type RequestKind = keyof typeof BYOK_KEY_REQUESTS;

/** Sends one key request and waits for its reply's data. */
async function keyRequest(kind: RequestKind, data: Record<string, unknown>): Promise<unknown> {
  const { type, idPrefix, timeoutMs } = BYOK_KEY_REQUESTS[kind];
  const requestId = `${idPrefix}-${crypto.randomUUID()}`;
  // Registered before sending: a reply may arrive before the send call returns.
  const reply = new Promise<unknown>((resolve, reject) => {
    const timer = setTimeout(() => {
      pending.delete(requestId);
      reject(new ByokRequestError(BYOK_TIMEOUT_TEXT));
    }, timeoutMs);
    pending.set(requestId, { resolve, reject, timer });
  });
  try {
    await wsSend(JSON.stringify({ type, requestId, data }));
  } catch (error) {
    settle(requestId, { error: failureOf(error) });
  }
  return reply;
}

/** The failure with every given secret blanked out of its text, its code kept. */
function withoutSecrets(
  error: unknown,
  secrets: readonly (string | undefined)[],
): ByokRequestError {
  const failure = failureOf(error);
  let text = failure.message;
  for (const secret of secrets) {
    if (secret !== undefined && secret !== "") text = text.split(secret).join(REDACTED);
  }
  return text === failure.message ? failure : new ByokRequestError(text, failure.code);
}

function maskedOf(data: unknown): string | undefined {
  return isObject(data) && typeof data.masked === "string" ? data.masked : undefined;
}

/** Stores the user's key for a provider on the gateway; resolves with the masked preview. */
export async function storeApiKey(provider: string, apiKey: string): Promise<string | undefined> {
  const key = apiKey.trim();
  if (key === "") throw new ByokRequestError("API key is required");
  try {
    return maskedOf(await keyRequest("store", { provider, apiKey: key }));
  } catch (error) {
    throw withoutSecrets(error, [key, apiKey]);
  }
}

/** The credential with only its own fields, the Azure API version filled in when empty. */
function credentialFields(config: MultiFieldByokConfig): Record<string, unknown> {
  switch (config.providerId) {
    case "azure-openai":
      return {
        providerId: config.providerId,
        resource: config.resource,
        deployment: config.deployment,
        apiVersion: textOf(config.apiVersion?.trim()) ?? AZURE_DEFAULT_API_VERSION,
        apiKey: config.apiKey,
      };
    case "bedrock":
      return {
        providerId: config.providerId,
        region: config.region,
        accessKeyId: config.accessKeyId,
        secretAccessKey: config.secretAccessKey,
        ...(config.sessionToken !== undefined &&
          config.sessionToken !== "" && { sessionToken: config.sessionToken }),
      };
    case "cloudflare-workers-ai":
      return { providerId: config.providerId, accountId: config.accountId, token: config.token };
    case "hf-inference-endpoints":
      return {
        providerId: config.providerId,
        endpointUrl: config.endpointUrl,
        token: config.token,
      };
  }
}

function secretsOf(config: MultiFieldByokConfig): (string | undefined)[] {
  switch (config.providerId) {
    case "azure-openai":
      return [config.apiKey];
    case "bedrock":
      return [config.secretAccessKey, config.sessionToken];
    case "cloudflare-workers-ai":
    case "hf-inference-endpoints":
      return [config.token];
  }
}

/** Stores a credential of several fields; resolves with the masked preview. */
export async function storeMultiFieldBYOKKey(
  config: MultiFieldByokConfig,
): Promise<string | undefined> {
  try {
    return maskedOf(await keyRequest("storeMultiField", credentialFields(config)));
  } catch (error) {
    throw withoutSecrets(error, secretsOf(config));
  }
}

export async function deleteApiKey(provider: string): Promise<void> {
  await keyRequest("delete", { provider });
}

/** The optional routing members: a base URL only when non-empty, headers only when any. */
function endpointFields(
  baseUrl: string | undefined,
  customHeaders: Record<string, string> | undefined,
): Record<string, unknown> {
  return {
    ...(baseUrl !== undefined && baseUrl.trim() !== "" && { baseUrl }),
    ...(customHeaders !== undefined && Object.keys(customHeaders).length > 0 && { customHeaders }),
  };
}

function optionalText(record: GatewayRecord, key: string): string | undefined {
  const value = record[key];
  return typeof value === "string" && value !== "" ? value : undefined;
}

function discoveredModels(value: unknown): DiscoveredModel[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item: unknown) => {
    if (!isObject(item) || typeof item.id !== "string" || item.id === "") return [];
    const name = optionalText(item, "name");
    return [{ id: item.id, ...(name !== undefined && { name }) }];
  });
}

/** Asks the gateway, which holds the key, for the models the provider offers. */
export async function discoverModels(
  provider: string,
  baseUrl?: string,
  customHeaders?: Record<string, string>,
): Promise<DiscoverModelsResponse> {
  const reply = await keyRequest("discoverModels", {
    provider,
    ...endpointFields(baseUrl, customHeaders),
  });
  const data = isObject(reply) ? reply : {};
  const answeredUrl = optionalText(data, "baseUrl");
  return {
    models: discoveredModels(data.models),
    provider: optionalText(data, "provider") ?? provider,
    ...(answeredUrl !== undefined && { baseUrl: answeredUrl }),
    ...(typeof data.fallbackUsed === "boolean" && { fallbackUsed: data.fallbackUsed }),
  };
}

const HEALTH_STATUSES: readonly ByokModelHealthStatus[] = [
  "healthy",
  "rejected",
  "rate_limited",
  "timeout",
  "error",
];

/** Has the gateway send the provider a tiny probe with the stored key and report the outcome. */
export async function verifyByokModel(
  provider: string,
  model: string,
  baseUrl?: string,
  customHeaders?: Record<string, string>,
): Promise<VerifyByokModelResponse> {
  if (model.trim() === "") throw new ByokRequestError("Model is required");
  const reply = await keyRequest("verifyModel", {
    provider,
    model,
    ...endpointFields(baseUrl, customHeaders),
  });
  const data = isObject(reply) ? reply : {};
  const status = HEALTH_STATUSES.find((known) => known === data.status) ?? "error";
  const answeredUrl = optionalText(data, "baseUrl");
  const message = optionalText(data, "message");
  const timestamp = optionalText(data, "timestamp");
  return {
    provider: optionalText(data, "provider") ?? provider,
    ...(answeredUrl !== undefined && { baseUrl: answeredUrl }),
    model: optionalText(data, "model") ?? model,
    status,
    ...(typeof data.statusCode === "number" &&
      Number.isFinite(data.statusCode) && { statusCode: data.statusCode }),
    ...(message !== undefined && { message }),
    ...(timestamp !== undefined && { timestamp }),
  };
}

const ERROR_TYPES = new Set(["error", "api.keys.error", "api_keys.error"]);
const REPLY_PREFIXES = ["api.keys.", "api_keys.", "byok.model.verify"];

function textOf(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/**
 * Settles the pending key request a gateway message answers. True when the message was such a
 * reply and so goes no further (an "error" for a key request must not end the session).
 */
export function handleByokRpcEvent(
  type: string,
  requestId?: string,
  data?: unknown,
  error?: { code?: unknown; message?: unknown },
): boolean {
  if (requestId === undefined || !pending.has(requestId)) return false;
  if (ERROR_TYPES.has(type)) {
    const body = isObject(data) ? data : {};
    const text =
      textOf(error?.message) ?? textOf(body.error) ?? textOf(body.message) ?? FALLBACK_FAILURE_TEXT;
    settle(requestId, { error: new ByokRequestError(text, textOf(error?.code)) });
    return true;
  }
  if (REPLY_PREFIXES.some((prefix) => type.startsWith(prefix))) {
    settle(requestId, { data: data ?? null });
    return true;
  }
  return false;
}

/** Takes the gateway's answer to a pending key request before the main routing. */
export function claimKeyReply(frame: GatewayRecord): boolean {
  const type = typeof frame.type === "string" ? frame.type : "";
  const requestId = typeof frame.requestId === "string" ? frame.requestId : undefined;
  const error = isObject(frame.error) ? frame.error : undefined;
  return handleByokRpcEvent(type, requestId, frame.data, error);
}
