// Reading a BYOK setting the user typed: the canonical model id, the provider a key, address or
// model name belongs to, the API family to speak, and the base URL with its known path. Key
// prefixes and hosts are the vendors' public documentation values.
import { getModelRegistry } from "../models/model-registry.js";
import type { ModelDefinition } from "../models/model-types.js";
import { aliasOf, modelLookupToken } from "./byok-model-aliases.js";
import {
  getByokPresets,
  getPresetById,
  type OpenAICompatiblePreset,
} from "./openai-compatible-presets.js";
import { parseUrl, type ParsedUrl } from "./parse-url.js";

/** What the user gave; every member optional. A key given here is only compared, never kept. */
export interface ByokInferenceInput {
  provider?: string | null;
  apiKey?: string | null;
  baseUrl?: string | null;
  model?: string | null;
  customHeaders?: Record<string, string> | null;
}

export type ByokTransportProvider = "anthropic" | "google" | "openai" | "openai-compatible";

const ANTHROPIC_KEY_PREFIX = "sk-ant-";
const GOOGLE_KEY_PREFIX = "AIza";
const OPENAI_KEY_PREFIXES = ["sk-proj-", "sk-"];
// Zhipu documents no fixed prefix for its keys (they are an id and a secret joined by a dot),
// so no key is recognised as a GLM key by its start.
const GLM_KEY_PREFIXES: readonly string[] = [];
/** Preset prefixes this short ("sk-", "fw_") are shared too widely to name a provider. */
const DISTINCT_PREFIX_MIN_LENGTH = 4;

const GOOGLE_API_HOST = "generativelanguage.googleapis.com";
const OPENAI_API_HOST = "api.openai.com";
const ANTHROPIC_DOMAIN = "anthropic.com";
const GOOGLE_API_DOMAIN = "googleapis.com";

const NO_PROVIDER = new Set(["", "auto", "default", "other"]);

function text(value: string | null | undefined): string {
  return typeof value === "string" ? value.trim() : "";
}

/** The provider the user named, trimmed and lower-cased, or "" for none or "auto". */
function explicitProvider(input: ByokInferenceInput): string {
  const provider = text(input.provider).toLowerCase();
  return NO_PROVIDER.has(provider) ? "" : provider;
}

/** The first catalogue entry whose id, API id, name or alias has the model's lookup token. */
export function registryMatch(model: string): ModelDefinition | undefined {
  const token = modelLookupToken(model);
  if (token === "") return undefined;
  return getModelRegistry()
    .getAllModels()
    .find((entry) =>
      [entry.id, entry.apiModelId, entry.name, ...(entry.metadata?.aliases ?? [])].some(
        (name) => modelLookupToken(name) === token,
      ),
    );
}

/** The preset's known model with the same lookup token, in the preset's spelling. */
export function presetKnownModel(
  preset: OpenAICompatiblePreset | undefined,
  model: string,
): string | undefined {
  const token = modelLookupToken(model);
  return preset?.knownModels.find((known) => modelLookupToken(known) === token);
}

export function normalizeByokModelId(input: ByokInferenceInput): string {
  const model = text(input.model);
  if (model === "") return "";
  const alias = aliasOf(model);
  if (alias !== undefined) return alias;
  const match = registryMatch(model);
  if (match !== undefined) return match.apiModelId || match.id;
  return presetKnownModel(getPresetById(inferByokProviderId(input)), model) ?? model;
}

function providerByKey(key: string): string | undefined {
  if (key.startsWith(ANTHROPIC_KEY_PREFIX)) return "anthropic";
  if (key.startsWith(GOOGLE_KEY_PREFIX)) return "google";
  const preset = getByokPresets().find((candidate) => {
    const prefix = candidate.apiKeyPrefix ?? "";
    return prefix.length >= DISTINCT_PREFIX_MIN_LENGTH && key.startsWith(prefix);
  });
  if (preset !== undefined) return preset.id;
  if (GLM_KEY_PREFIXES.some((prefix) => key.startsWith(prefix))) return "glm";
  return undefined;
}

function sameOrSubHost(url: ParsedUrl, presetUrl: ParsedUrl): boolean {
  return (
    url.host === presetUrl.host ||
    url.hostname === presetUrl.hostname ||
    url.hostname.endsWith(`.${presetUrl.hostname}`)
  );
}

function providerByBaseUrl(baseUrl: string): string | undefined {
  const lower = baseUrl.toLowerCase();
  if (lower.includes("anthropic")) return "anthropic";
  if (lower.includes(GOOGLE_API_HOST)) return "google";
  if (lower.includes(OPENAI_API_HOST)) return "openai";
  const url = parseUrl(lower);
  const preset = getByokPresets().find((candidate) => {
    if (url === null) return lower.includes(candidate.id);
    const presetUrl = parseUrl(candidate.defaultBaseUrl);
    return presetUrl !== null && sameOrSubHost(url, presetUrl);
  });
  return preset?.id;
}

const MODEL_PREFIXES: readonly [string[], string][] = [
  [["claude"], "anthropic"],
  [["gemini"], "google"],
  [["gpt-", "o1", "o3", "o4"], "openai"],
  [["glm-"], "glm"],
  [["deepseek"], "deepseek"],
  [["mistral", "open-mistral"], "mistral"],
];

function providerByModel(model: string): string | undefined {
  const lower = model.toLowerCase();
  if (lower === "") return undefined;
  const preset = getByokPresets().find((candidate) =>
    candidate.knownModels.some((known) => known.toLowerCase() === lower),
  );
  if (preset !== undefined) return preset.id;
  return MODEL_PREFIXES.find(([prefixes]) =>
    prefixes.some((prefix) => lower.startsWith(prefix)),
  )?.[1];
}

/** The provider the setting belongs to; "openai-compatible" when nothing fits. */
export function inferByokProviderId(input: ByokInferenceInput): string {
  const explicit = explicitProvider(input);
  if (explicit !== "") return explicit;
  const key = text(input.apiKey);
  const byKey = providerByKey(key);
  if (byKey !== undefined) return byKey;
  const model = text(input.model);
  const baseUrl = text(input.baseUrl);
  if (baseUrl !== "") {
    return providerByBaseUrl(baseUrl) ?? providerByModel(model) ?? "openai-compatible";
  }
  const byModel = providerByModel(model);
  if (byModel !== undefined) return byModel;
  if (OPENAI_KEY_PREFIXES.some((prefix) => key.startsWith(prefix))) return "openai";
  return "openai-compatible";
}

function givesNothing(input: ByokInferenceInput): boolean {
  return [input.provider, input.apiKey, input.baseUrl, input.model].every(
    (value) => text(value) === "",
  );
}

/** The named provider unless it is the generic one; otherwise what the setting suggests. */
export function inferByokSemanticProviderId(input: ByokInferenceInput): string {
  if (givesNothing(input)) return "";
  const explicit = explicitProvider(input);
  if (explicit !== "" && explicit !== "openai-compatible") return explicit;
  return inferByokProviderId({ ...input, provider: null });
}

function onDomain(url: ParsedUrl, domain: string): boolean {
  return url.hostname === domain || url.hostname.endsWith(`.${domain}`);
}

function hasHeader(headers: Record<string, string> | null | undefined, name: string): boolean {
  return Object.keys(headers ?? {}).some((header) => header.toLowerCase() === name);
}

/** The API family to speak to the provider at its address. */
export function resolveByokTransportProvider(
  input: ByokInferenceInput,
): ByokTransportProvider | "" {
  if (givesNothing(input)) return "";
  const provider = inferByokProviderId(input);
  if (!["openai", "anthropic", "google", "openai-compatible"].includes(provider)) {
    return "openai-compatible";
  }
  const baseUrl = normalizeByokBaseUrl(input);
  if (baseUrl === "") return provider as ByokTransportProvider;
  if (provider === "openai-compatible") return provider;
  const url = parseUrl(baseUrl);
  const path = (url?.pathname ?? "").toLowerCase();
  if (provider === "anthropic") {
    const native =
      (url !== null && onDomain(url, ANTHROPIC_DOMAIN)) ||
      hasHeader(input.customHeaders, "anthropic-version") ||
      path.includes("/messages") ||
      path.includes("/complete");
    return native ? "anthropic" : "openai-compatible";
  }
  if (provider === "google") {
    const native =
      (url !== null && onDomain(url, GOOGLE_API_DOMAIN)) ||
      path.includes(":generatecontent") ||
      path.includes(":streamgeneratecontent");
    return native ? "google" : "openai-compatible";
  }
  return url?.hostname === OPENAI_API_HOST ? "openai" : "openai-compatible";
}

function withoutTrailingSlashes(value: string): string {
  return value.replace(/\/+$/, "");
}

function pathOf(address: string | undefined): string | undefined {
  if (address === undefined) return undefined;
  const path = parseUrl(address)?.pathname;
  return path === undefined || path === "/" || path === "" ? undefined : path;
}

function keepsRootPath(provider: string, key: string): boolean {
  return (
    provider === "anthropic" ||
    provider === "google" ||
    key.startsWith(ANTHROPIC_KEY_PREFIX) ||
    key.startsWith(GOOGLE_KEY_PREFIX)
  );
}

/** The base URL with the provider's known API path filled in when only a host was given. */
export function normalizeByokBaseUrl(input: ByokInferenceInput): string {
  const baseUrl = text(input.baseUrl);
  if (baseUrl === "") return "";
  const url = parseUrl(baseUrl);
  if (url === null) return withoutTrailingSlashes(baseUrl);
  url.pathname = withoutTrailingSlashes(url.pathname) || "/";
  if (url.pathname === "/") {
    const provider = inferByokProviderId(input);
    const path =
      pathOf(getPresetById(provider)?.defaultBaseUrl) ??
      pathOf(getModelRegistry().getProvider(provider)?.baseUrl) ??
      (keepsRootPath(provider, text(input.apiKey)) ? undefined : "/v1");
    if (path !== undefined) url.pathname = path;
  }
  return withoutTrailingSlashes(url.href);
}
