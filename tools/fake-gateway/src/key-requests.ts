import { getPresetById, getModelRegistry, type GatewayFrame } from "@quorvantel/shared";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";

/** One stored key as the key list reports it: the gateway keeps the key, shows a preview. */
export interface StoredKey {
  provider: string;
  masked: string;
  createdAt: string;
  updatedAt: string;
}

/** The secret member of each multi-field credential, the one the preview is made from. */
const MULTI_FIELD_SECRETS: Record<string, string> = {
  "azure-openai": "apiKey",
  bedrock: "secretAccessKey",
  "cloudflare-workers-ai": "token",
  "hf-inference-endpoints": "token",
};

const KEY_REQUEST_TYPES = [
  "api_keys.store",
  "api_keys.storeMultiField",
  "api_keys.delete",
  "api_keys.discover_models",
  "byok.model.verify",
] as const;

export type KeyRequestType = (typeof KEY_REQUEST_TYPES)[number];

/** What the next request of a type gets instead of its normal answer. */
export type KeyRequestOutcome =
  { error: { code: string; message: string } } | { data: JsonObject } | "silence";

/** One key request as it arrived, with its arrival time (epoch milliseconds). */
export interface ReceivedKeyRequest {
  type: KeyRequestType;
  requestId: string;
  data: JsonObject;
  at: number;
}

/** The gateway's masked preview: the key's start and end, never the whole key. */
export function maskKey(key: string): string {
  return key.length < 12 ? "****" : `${key.slice(0, 3)}...${key.slice(-4)}`;
}

/** The keys one account has stored, by provider. Keys themselves are kept only to be masked. */
export class StoredKeys {
  readonly #byProvider = new Map<string, StoredKey>();

  constructor(initial: readonly StoredKey[] = []) {
    for (const entry of initial) this.#byProvider.set(entry.provider, { ...entry });
  }

  list(): StoredKey[] {
    return [...this.#byProvider.values()].map((entry) => ({ ...entry }));
  }

  has(provider: string): boolean {
    return this.#byProvider.has(provider);
  }

  store(provider: string, key: string, now = new Date()): StoredKey {
    const at = now.toISOString();
    const entry = {
      provider,
      masked: maskKey(key),
      createdAt: this.#byProvider.get(provider)?.createdAt ?? at,
      updatedAt: at,
    };
    this.#byProvider.set(provider, entry);
    return { ...entry };
  }

  delete(provider: string): void {
    this.#byProvider.delete(provider);
  }
}

function text(record: JsonObject, key: string): string | undefined {
  const value = record[key];
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

class KeyRequestError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

function requireKey(keys: StoredKeys, provider: string): void {
  if (!keys.has(provider)) {
    throw new KeyRequestError("BYOK_NO_KEY", `No API key stored for ${provider}`);
  }
}

function requiredProvider(data: JsonObject): string {
  const provider = text(data, "provider");
  if (provider === undefined)
    throw new KeyRequestError("BYOK_PROVIDER_ERROR", "provider is required");
  return provider;
}

/** The models a provider offers, as far as the fake knows them. */
function modelsOf(provider: string): { id: string; name?: string }[] {
  const preset = getPresetById(provider);
  if (preset !== undefined) return preset.knownModels.map((id) => ({ id }));
  return getModelRegistry()
    .getFrontendModelList(provider)
    .map((option) => ({ id: option.value, name: option.label }));
}

function answer(keys: StoredKeys, type: KeyRequestType, data: JsonObject): JsonObject {
  switch (type) {
    case "api_keys.store": {
      const provider = requiredProvider(data);
      const key = text(data, "apiKey");
      if (key === undefined) throw new KeyRequestError("BYOK_INVALID_KEY", "apiKey is required");
      return { success: true, provider, masked: keys.store(provider, key).masked };
    }
    case "api_keys.storeMultiField": {
      const provider = text(data, "providerId") ?? "";
      const secret = text(data, MULTI_FIELD_SECRETS[provider] ?? "");
      if (secret === undefined) {
        throw new KeyRequestError("BYOK_INVALID_KEY", "an incomplete credential");
      }
      return { success: true, provider, masked: keys.store(provider, secret).masked };
    }
    case "api_keys.delete": {
      const provider = requiredProvider(data);
      keys.delete(provider);
      return { success: true, provider };
    }
    case "api_keys.discover_models": {
      const provider = requiredProvider(data);
      requireKey(keys, provider);
      const baseUrl = text(data, "baseUrl");
      return { provider, models: modelsOf(provider), ...(baseUrl !== undefined && { baseUrl }) };
    }
    case "byok.model.verify": {
      const provider = requiredProvider(data);
      requireKey(keys, provider);
      const model = text(data, "model") ?? "";
      return {
        provider,
        model,
        status: "healthy",
        statusCode: 200,
        timestamp: new Date().toISOString(),
      };
    }
  }
}

/** Scripts the key requests' answers beyond the normal ones. */
export interface KeyRequests {
  keys: StoredKeys;
  /** The next request of this type gets the outcome instead of its normal answer. */
  next(type: KeyRequestType, outcome: KeyRequestOutcome): void;
  /** Every key request received so far, in arrival order. */
  received(): ReceivedKeyRequest[];
}

/**
 * Answers the five key requests on the socket they came on: a stored key's masked preview,
 * deletion, model discovery and verification for a provider with a key, an "error" reply with
 * a code for a request it refuses, or silence when told to keep quiet.
 */
export function installKeyRequests(gateway: FakeGateway, keys: StoredKeys): KeyRequests {
  const scripted = new Map<KeyRequestType, KeyRequestOutcome[]>();
  const received: ReceivedKeyRequest[] = [];
  for (const type of KEY_REQUEST_TYPES) {
    gateway.script({
      match: { type },
      reply: (frame: GatewayFrame) => {
        // Frames keep every member they arrived with, beyond the two the type names.
        const requestId: unknown = Reflect.get(frame, "requestId");
        if (typeof requestId !== "string") return [];
        const data = isObject(frame.data) ? frame.data : {};
        received.push({ type, requestId, data, at: Date.now() });
        const outcome = scripted.get(type)?.shift();
        if (outcome === "silence") return [];
        if (outcome !== undefined && "data" in outcome) {
          return [{ type: `${type}.result`, requestId, data: outcome.data }];
        }
        if (outcome !== undefined) return [{ type: "error", requestId, error: outcome.error }];
        try {
          const answered = answer(keys, type, data);
          return [{ type: `${type}.result`, requestId, data: answered }];
        } catch (error) {
          if (!(error instanceof KeyRequestError)) throw error;
          return [
            { type: "error", requestId, error: { code: error.code, message: error.message } },
          ];
        }
      },
    });
  }
  return {
    keys,
    next: (type, outcome) => scripted.set(type, [...(scripted.get(type) ?? []), outcome]),
    received: () => [...received],
  };
}
