// The bring-your-own-key vocabulary: the providers a user may bring a key for, in picker order,
// the four providers whose credentials have several fields, and what an outgoing request
// carries in BYOK mode. Hosts and key prefixes are the providers' public documentation values.

export type UsageMode = "SAAS" | "BYOK";

export const BYOK_PROVIDER_IDS = [
  "anthropic",
  "openai",
  "google",
  "deepseek",
  "groq",
  "together",
  "glm",
  "mistral",
  "openrouter",
  "fireworks",
  "ollama",
  "openai-compatible",
  "litellm",
  "qwen",
  "grok",
  "cerebras",
  "perplexity",
  "hf-router",
  "azure-openai",
  "cloudflare-workers-ai",
  "hf-inference-endpoints",
  "bedrock",
  "cohere",
] as const;

export type ByokProvider = (typeof BYOK_PROVIDER_IDS)[number];

export interface ByokProviderMeta {
  id: ByokProvider;
  label: string;
  /** False: the provider cannot be used without a base URL. */
  baseUrlOptional: boolean;
  defaultBaseUrl?: string;
  defaultModel?: string;
  /** One line shown under the provider tabs. */
  hint?: string;
}

type MetaRow = [
  label: string,
  baseUrlOptional: boolean,
  defaultBaseUrl: string | null,
  defaultModel: string | null,
  hint: string,
];

const ROWS: Record<ByokProvider, MetaRow> = {
  anthropic: [
    "Anthropic",
    true,
    null,
    null,
    "Claude (Sonnet, Opus, Haiku). API key from console.anthropic.com.",
  ],
  openai: [
    "OpenAI",
    true,
    "https://api.openai.com/v1",
    null,
    "GPT models. API key from https://platform.openai.com/api-keys.",
  ],
  google: ["Google Gemini", true, null, null, "Gemini models. API key from aistudio.google.com."],
  deepseek: [
    "DeepSeek",
    true,
    "https://api.deepseek.com",
    "deepseek-chat",
    "DeepSeek chat/coder/reasoner models.",
  ],
  groq: [
    "Groq",
    true,
    "https://api.groq.com/openai/v1",
    null,
    "Fast OpenAI-compatible models served by Groq.",
  ],
  together: [
    "Together",
    true,
    "https://api.together.xyz/v1",
    null,
    "OpenAI-compatible models served by Together AI.",
  ],
  glm: [
    "GLM",
    true,
    "https://open.bigmodel.cn/api/paas/v4",
    "glm-4.6",
    "Zhipu GLM. API key from open.bigmodel.cn.",
  ],
  mistral: [
    "Mistral",
    true,
    "https://api.mistral.ai/v1",
    "mistral-large-latest",
    "Mistral models through the OpenAI-compatible BYOK route.",
  ],
  openrouter: [
    "OpenRouter",
    true,
    "https://openrouter.ai/api/v1",
    null,
    "OpenRouter model IDs such as anthropic/claude-* or openai/gpt-*.",
  ],
  fireworks: [
    "Fireworks",
    true,
    "https://api.fireworks.ai/inference/v1",
    null,
    "Fireworks OpenAI-compatible model IDs.",
  ],
  ollama: [
    "Ollama",
    true,
    "http://localhost:11434/v1",
    null,
    "Local Ollama OpenAI-compatible endpoint.",
  ],
  "openai-compatible": [
    "OpenAI compatible",
    false,
    null,
    null,
    "DeepSeek, Groq, Together, OpenRouter, Fireworks, Ollama, vLLM, etc. — base URL required.",
  ],
  litellm: [
    "LiteLLM proxy",
    false,
    "http://localhost:4000",
    null,
    "Self-hosted LiteLLM proxy. Base URL required.",
  ],
  qwen: [
    "Qwen (DashScope)",
    true,
    "https://dashscope-intl.aliyuncs.com/compatible-mode/v1",
    "qwen3-coder-plus",
    "Alibaba DashScope OpenAI-compatible endpoint. Switch base URL for CN/US region.",
  ],
  grok: [
    "xAI Grok",
    true,
    "https://api.x.ai/v1",
    "grok-4-1-fast",
    "xAI Grok models. API key starts with xai-.",
  ],
  cerebras: [
    "Cerebras",
    true,
    "https://api.cerebras.ai/v1",
    "llama-3.3-70b",
    "Cerebras inference (open-weight models on LPU). API key starts with csk-.",
  ],
  perplexity: [
    "Perplexity Sonar",
    true,
    "https://api.perplexity.ai",
    "sonar-pro",
    "Search-augmented LLM. API key starts with pplx-. Tool calling limited.",
  ],
  "hf-router": [
    "Hugging Face Router",
    true,
    "https://router.huggingface.co/v1",
    null,
    "HF Inference Providers Router. API key starts with hf_.",
  ],
  "azure-openai": [
    "Azure OpenAI",
    false,
    null,
    null,
    "Azure OpenAI deployment. Requires resource name, deployment, api-version + api-key.",
  ],
  "cloudflare-workers-ai": [
    "Cloudflare Workers AI",
    true,
    null,
    null,
    "Cloudflare Workers AI. Requires account ID + API token.",
  ],
  "hf-inference-endpoints": [
    "Hugging Face Inference Endpoints",
    false,
    null,
    null,
    "Per-endpoint dedicated URL. Requires endpoint URL + API token.",
  ],
  bedrock: [
    "AWS Bedrock",
    true,
    null,
    "bedrock/anthropic.claude-sonnet-4-6-v1:0",
    "AWS Bedrock with SigV4 auth. Requires access key, secret, optional session token, and region.",
  ],
  cohere: [
    "Cohere",
    true,
    "https://api.cohere.com",
    "command-a-plus-05-2026",
    "Cohere Command models. Citations + tool_plan preserved in responses.",
  ],
};

export const BYOK_PROVIDERS: readonly ByokProviderMeta[] = BYOK_PROVIDER_IDS.map((id) => {
  const [label, baseUrlOptional, defaultBaseUrl, defaultModel, hint] = ROWS[id];
  return {
    id,
    label,
    baseUrlOptional,
    ...(defaultBaseUrl !== null && { defaultBaseUrl }),
    ...(defaultModel !== null && { defaultModel }),
    hint,
  };
});

/** True only for a text equal to one of the provider ids (exact, case-sensitive). */
export function isKnownByokProvider(value: unknown): value is ByokProvider {
  return typeof value === "string" && (BYOK_PROVIDER_IDS as readonly string[]).includes(value);
}

export const AZURE_DEFAULT_API_VERSION = "2024-12-01-preview";

/** A credential of several fields, tagged by its provider; the secret fields are marked. */
export type MultiFieldByokConfig =
  | {
      providerId: "azure-openai";
      resource: string;
      deployment: string;
      /** AZURE_DEFAULT_API_VERSION when empty. */
      apiVersion?: string;
      apiKey: string;
    }
  | {
      providerId: "bedrock";
      region: string;
      accessKeyId: string;
      secretAccessKey: string;
      sessionToken?: string;
    }
  | { providerId: "cloudflare-workers-ai"; accountId: string; token: string }
  | { providerId: "hf-inference-endpoints"; endpointUrl: string; token: string };

export type MultiFieldByokProvider = MultiFieldByokConfig["providerId"];

const MULTI_FIELD_PROVIDERS: readonly string[] = [
  "azure-openai",
  "bedrock",
  "cloudflare-workers-ai",
  "hf-inference-endpoints",
] satisfies MultiFieldByokProvider[];

export function isMultiFieldByokProviderId(value: unknown): value is MultiFieldByokProvider {
  return typeof value === "string" && MULTI_FIELD_PROVIDERS.includes(value);
}

/** What an outgoing chat or agent request carries in BYOK mode; never a key. */
export interface ByokSignal {
  enabled: true;
  provider: ByokProvider;
  model?: string;
  baseUrl?: string;
  customHeaders?: Record<string, string>;
}

export interface ByokRouting {
  usageMode: UsageMode;
  byok?: ByokSignal;
}

/** The input of the routing-signal builder: the store's state, never a key. */
export interface ByokSnapshot {
  usageMode: UsageMode;
  activeProvider: ByokProvider | null;
  hasKeyByProvider: Partial<Record<ByokProvider, boolean>>;
  modelByProvider: Partial<Record<ByokProvider, string>>;
  baseUrlByProvider: Partial<Record<ByokProvider, string>>;
  customHeadersByProvider: Partial<Record<ByokProvider, Record<string, string>>>;
}

export type ByokModelHealthStatus = "healthy" | "rejected" | "rate_limited" | "timeout" | "error";

export interface VerifyByokModelResponse {
  provider: string;
  baseUrl?: string;
  model: string;
  status: ByokModelHealthStatus;
  statusCode?: number;
  message?: string;
  timestamp?: string;
}

export interface DiscoveredModel {
  id: string;
  name?: string;
}

export interface DiscoverModelsResponse {
  models: DiscoveredModel[];
  provider: string;
  baseUrl?: string;
  fallbackUsed?: boolean;
}

/** The message types of the key requests and the prefixes of their request ids. */
export const BYOK_KEY_REQUESTS = {
  store: { type: "api_keys.store", idPrefix: "api-keys-store", timeoutMs: 15_000 },
  storeMultiField: {
    type: "api_keys.storeMultiField",
    idPrefix: "api-keys-store-multi",
    timeoutMs: 15_000,
  },
  delete: { type: "api_keys.delete", idPrefix: "api-keys-delete", timeoutMs: 15_000 },
  discoverModels: {
    type: "api_keys.discover_models",
    idPrefix: "api-keys-discover",
    timeoutMs: 30_000,
  },
  verifyModel: { type: "byok.model.verify", idPrefix: "byok-model-verify", timeoutMs: 20_000 },
} as const;
