// Small builders that keep the catalogue files readable: capability presets, prices, limits and
// the defaults every entry shares.
import type {
  ManagedProvider,
  ModelApiType,
  ModelCapabilities,
  ModelCapability,
  ModelDefinition,
  ModelLimits,
  ModelMetadata,
  PriceTier,
} from "./model-types.js";

const NONE: ModelCapabilities = {
  textGeneration: false,
  toolCalling: false,
  streaming: false,
  reasoning: false,
  codeGeneration: false,
  vision: false,
  audio: false,
  realtime: false,
  agentMode: false,
  webSearch: false,
  codeInterpreter: false,
  fileSearch: false,
  structuredOutput: false,
  systemPrompt: false,
  multiTurn: false,
  batchProcessing: false,
};

/** The capabilities with exactly these flags on. */
export function onlyCapabilities(...flags: ModelCapability[]): ModelCapabilities {
  return { ...NONE, ...Object.fromEntries(flags.map((flag) => [flag, true])) };
}

const CHAT_BASE: ModelCapability[] = [
  "textGeneration",
  "toolCalling",
  "streaming",
  "codeGeneration",
  "vision",
  "structuredOutput",
  "systemPrompt",
  "multiTurn",
  "batchProcessing",
];

export const PRESETS = {
  openaiFull: onlyCapabilities(...CHAT_BASE, "reasoning", "agentMode"),
  openaiFast: onlyCapabilities(...CHAT_BASE, "agentMode"),
  openaiAudio: onlyCapabilities(...CHAT_BASE, "reasoning", "agentMode", "audio", "realtime"),
  claudeFull: onlyCapabilities(
    ...CHAT_BASE,
    "reasoning",
    "agentMode",
    "codeInterpreter",
    "fileSearch",
  ),
  claudeFast: onlyCapabilities(...CHAT_BASE, "agentMode", "codeInterpreter", "fileSearch"),
  geminiFull: onlyCapabilities(
    ...CHAT_BASE,
    "reasoning",
    "agentMode",
    "audio",
    "webSearch",
    "codeInterpreter",
  ),
  geminiFast: onlyCapabilities(...CHAT_BASE, "audio", "webSearch", "codeInterpreter"),
  geminiAgenticFlash: onlyCapabilities(
    ...CHAT_BASE,
    "reasoning",
    "agentMode",
    "audio",
    "webSearch",
    "codeInterpreter",
    "fileSearch",
  ),
} as const satisfies Record<string, ModelCapabilities>;

/** A preset with single flags changed. */
export function withFlags(
  preset: ModelCapabilities,
  changes: Partial<ModelCapabilities>,
): ModelCapabilities {
  return { ...preset, ...changes };
}

export function price(input: number, output: number, cachedInput?: number): PriceTier {
  return cachedInput === undefined ? { input, output } : { input, output, cachedInput };
}

export function limits(
  contextWindow: number,
  maxOutputTokens: number,
  requestsPerMinute?: number,
  tokensPerMinute?: number,
): ModelLimits {
  return {
    contextWindow,
    maxOutputTokens,
    ...(requestsPerMinute !== undefined && { requestsPerMinute }),
    ...(tokensPerMinute !== undefined && { tokensPerMinute }),
  };
}

export function metadata(
  tags: string[],
  recommendedFor: string[],
  extra: Omit<ModelMetadata, "tags" | "recommendedFor"> = {},
): ModelMetadata {
  return { ...extra, tags, recommendedFor };
}

/** An entry as written in a catalogue file: the provider's API flavour and the id by default. */
export type CatalogueEntry = Omit<ModelDefinition, "provider" | "apiType" | "apiModelId"> & {
  apiType?: ModelApiType;
  apiModelId?: string;
};

export function defineModels(
  provider: ManagedProvider,
  apiType: ModelApiType,
  entries: CatalogueEntry[],
): ModelDefinition[] {
  return entries.map((entry) => ({
    ...entry,
    provider,
    apiType: entry.apiType ?? apiType,
    apiModelId: entry.apiModelId ?? entry.id,
  }));
}
