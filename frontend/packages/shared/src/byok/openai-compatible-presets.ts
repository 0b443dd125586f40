// Providers that speak the OpenAI chat API at their own address, with the models they are known
// to serve and what is documented about those models. Hosts and key prefixes are the
// providers' public documentation values.

export interface PresetModelInfo {
  contextWindow: number;
  maxOutputTokens: number;
  supportsImages?: boolean;
  supportsToolCalling?: boolean;
}

export type PresetEnvironment = "production" | "development";

export interface OpenAICompatiblePreset {
  id: string;
  name: string;
  defaultBaseUrl: string;
  apiKeyPrefix?: string;
  defaultModel: string;
  knownModels: string[];
  supportsModelDiscovery: boolean;
  defaultHeaders?: Record<string, string>;
  /** "development": listed only in development listings. */
  environment?: PresetEnvironment;
  /** The environment variable holding a platform key for managed use. */
  apiKeyEnvVar?: string;
  modelInfo?: Record<string, PresetModelInfo>;
}

/** The product's public web site, sent as OpenRouter's referrer. */
export const PRODUCT_SITE_URL = "https://quorvantel.com";

function info(
  contextWindow: number,
  maxOutputTokens: number,
  supportsImages: boolean,
  supportsToolCalling: boolean,
): PresetModelInfo {
  return { contextWindow, maxOutputTokens, supportsImages, supportsToolCalling };
}

export const OPENAI_COMPATIBLE_PRESETS: readonly OpenAICompatiblePreset[] = [
  {
    id: "deepseek",
    name: "DeepSeek",
    defaultBaseUrl: "https://api.deepseek.com",
    apiKeyPrefix: "sk-",
    defaultModel: "deepseek-chat",
    knownModels: ["deepseek-chat", "deepseek-coder", "deepseek-reasoner"],
    supportsModelDiscovery: true,
    modelInfo: {
      "deepseek-chat": info(64_000, 8_192, false, true),
      "deepseek-coder": info(64_000, 8_192, false, true),
      "deepseek-reasoner": info(64_000, 8_192, false, false),
    },
  },
  {
    id: "groq",
    name: "Groq",
    defaultBaseUrl: "https://api.groq.com/openai/v1",
    apiKeyPrefix: "gsk_",
    defaultModel: "llama-3.3-70b-versatile",
    knownModels: [
      "llama-3.3-70b-versatile",
      "llama-3.1-8b-instant",
      "mixtral-8x7b-32768",
      "gemma2-9b-it",
      "llama3-70b-8192",
    ],
    supportsModelDiscovery: true,
    modelInfo: {
      "llama-3.3-70b-versatile": info(131_072, 8_192, false, true),
      "llama-3.1-8b-instant": info(131_072, 8_192, false, true),
      "mixtral-8x7b-32768": info(32_768, 8_192, false, true),
      "gemma2-9b-it": info(8_192, 8_192, false, false),
      "llama3-70b-8192": info(8_192, 8_192, false, true),
    },
  },
  {
    id: "together",
    name: "Together AI",
    defaultBaseUrl: "https://api.together.xyz/v1",
    apiKeyPrefix: "",
    defaultModel: "meta-llama/Llama-3-70b-chat-hf",
    knownModels: [
      "meta-llama/Llama-3-70b-chat-hf",
      "meta-llama/Llama-3-8b-chat-hf",
      "mistralai/Mixtral-8x7B-Instruct-v0.1",
      "codellama/CodeLlama-34b-Instruct-hf",
      "Qwen/Qwen2.5-72B-Instruct-Turbo",
    ],
    supportsModelDiscovery: true,
  },
  {
    id: "glm",
    name: "GLM (Zhipu AI)",
    defaultBaseUrl: "https://open.bigmodel.cn/api/paas/v4",
    defaultModel: "glm-4.6",
    knownModels: [
      "glm-4.5",
      "glm-4.5-air",
      "glm-4.6",
      "glm-4.7",
      "glm-5",
      "glm-5-turbo",
      "glm-5.1",
    ],
    supportsModelDiscovery: false,
    apiKeyEnvVar: "GLM_API_KEY",
    modelInfo: {
      "glm-4.5": info(128_000, 4_096, true, true),
      "glm-4.5-air": info(128_000, 4_096, false, true),
      "glm-4.6": info(200_000, 128_000, true, true),
      "glm-4.7": info(128_000, 4_096, true, true),
      "glm-5": info(128_000, 4_096, true, true),
      "glm-5-turbo": info(128_000, 4_096, false, true),
      "glm-5.1": info(128_000, 4_096, true, true),
    },
  },
  {
    id: "mistral",
    name: "Mistral AI",
    defaultBaseUrl: "https://api.mistral.ai/v1",
    defaultModel: "mistral-large-latest",
    knownModels: [
      "mistral-large-latest",
      "mistral-medium-latest",
      "mistral-small-latest",
      "open-mistral-7b",
      "open-mixtral-8x7b",
      "codestral-latest",
    ],
    supportsModelDiscovery: true,
  },
  {
    id: "openrouter",
    name: "OpenRouter",
    defaultBaseUrl: "https://openrouter.ai/api/v1",
    apiKeyPrefix: "sk-or-",
    defaultModel: "openai/gpt-4o",
    knownModels: [
      "openai/gpt-4o",
      "anthropic/claude-3.5-sonnet",
      "google/gemini-pro-1.5",
      "meta-llama/llama-3.1-70b-instruct",
      "mistralai/mistral-large",
    ],
    supportsModelDiscovery: true,
    defaultHeaders: { "HTTP-Referer": PRODUCT_SITE_URL, "X-Title": "Quorvantel" },
  },
  {
    id: "fireworks",
    name: "Fireworks AI",
    defaultBaseUrl: "https://api.fireworks.ai/inference/v1",
    apiKeyPrefix: "fw_",
    defaultModel: "accounts/fireworks/models/llama-v3p1-70b-instruct",
    knownModels: [
      "accounts/fireworks/models/llama-v3p1-70b-instruct",
      "accounts/fireworks/models/llama-v3p1-8b-instruct",
      "accounts/fireworks/models/mixtral-8x7b-instruct",
      "accounts/fireworks/models/qwen2p5-72b-instruct",
    ],
    supportsModelDiscovery: true,
  },
  {
    id: "ollama",
    name: "Ollama (Local)",
    defaultBaseUrl: "http://localhost:11434/v1",
    defaultModel: "llama3.2",
    knownModels: [
      "llama3.2",
      "llama3.1",
      "mistral",
      "codellama",
      "deepseek-coder",
      "qwen2.5-coder",
    ],
    supportsModelDiscovery: true,
    environment: "development",
  },
];

export function getPresetById(id: string): OpenAICompatiblePreset | undefined {
  const wanted = id.toLowerCase();
  return OPENAI_COMPATIBLE_PRESETS.find((preset) => preset.id === wanted);
}

export const getPresetByProvider = getPresetById;

export function getAllPresets(
  environment: PresetEnvironment = "production",
): OpenAICompatiblePreset[] {
  return OPENAI_COMPATIBLE_PRESETS.filter(
    (preset) => environment === "development" || preset.environment !== "development",
  );
}

export function isKnownPreset(id: string, environment: PresetEnvironment = "production"): boolean {
  const wanted = id.toLowerCase();
  return getAllPresets(environment).some((preset) => preset.id === wanted);
}

export function getPresetIds(environment: PresetEnvironment = "production"): string[] {
  return getAllPresets(environment).map((preset) => preset.id);
}

/** Every preset, development ones included: BYOK always sees Ollama. */
export function getByokPresets(): OpenAICompatiblePreset[] {
  return getAllPresets("development");
}
