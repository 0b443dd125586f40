// Whether a BYOK model can call tools (and what else it can do), from the managed catalogue, a
// preset's documented facts, or the defaults of an OpenAI-compatible chat model.
import type { ModelCapabilities } from "../models/model-types.js";
import {
  inferByokSemanticProviderId,
  normalizeByokModelId,
  presetKnownModel,
  registryMatch,
  type ByokInferenceInput,
} from "./byok-inference.js";
import { getPresetById, type PresetModelInfo } from "./openai-compatible-presets.js";

export type ByokCapabilitySource = "registry" | "preset" | "preset-defaults" | "unknown";

export interface ByokModelCapabilities {
  provider: string;
  model: string;
  capabilities?: ModelCapabilities;
  suggestedModel?: string;
  source: ByokCapabilitySource;
}

export interface ByokToolCallingSupport {
  provider: string;
  model: string;
  supportsToolCalling?: boolean;
  suggestedModel?: string;
}

/** What a chat model outside the catalogue is assumed to do. */
export const DEFAULT_BYOK_CHAT_CAPABILITIES: ModelCapabilities = {
  textGeneration: true,
  toolCalling: true,
  streaming: true,
  reasoning: false,
  codeGeneration: false,
  vision: false,
  audio: false,
  realtime: false,
  agentMode: true,
  webSearch: false,
  codeInterpreter: false,
  fileSearch: false,
  structuredOutput: true,
  systemPrompt: true,
  multiTurn: true,
  batchProcessing: false,
};

/** The first known model of the provider's preset that is documented to call tools. */
function suggestedToolModel(provider: string): string | undefined {
  const preset = getPresetById(provider);
  return preset?.knownModels.find((known) => {
    const stated = preset.modelInfo?.[known]?.supportsToolCalling;
    return stated ?? registryMatch(known)?.capabilities.toolCalling === true;
  });
}

function withSuggestion<T extends object>(result: T, toolCalling: boolean, provider: string) {
  const suggestedModel = toolCalling ? undefined : suggestedToolModel(provider);
  return suggestedModel === undefined ? result : { ...result, suggestedModel };
}

export function getByokModelCapabilities(input: ByokInferenceInput): ByokModelCapabilities {
  const model = normalizeByokModelId(input) || (input.model ?? "").trim();
  const provider = inferByokSemanticProviderId({ ...input, model });
  if (model === "") return { provider, model: "", source: "unknown" };
  const match = registryMatch(model);
  if (match !== undefined) {
    const { capabilities } = match;
    return withSuggestion(
      { provider, model, capabilities, source: "registry" as const },
      capabilities.toolCalling,
      provider,
    );
  }
  const preset = getPresetById(provider);
  if (preset === undefined) return { provider, model, source: "unknown" };
  const known = presetKnownModel(preset, model);
  const facts: PresetModelInfo | undefined =
    preset.modelInfo?.[model] ?? (known === undefined ? undefined : preset.modelInfo?.[known]);
  const toolCalling = facts?.supportsToolCalling ?? true;
  const capabilities: ModelCapabilities = {
    ...DEFAULT_BYOK_CHAT_CAPABILITIES,
    toolCalling,
    vision: facts?.supportsImages ?? false,
    agentMode: toolCalling,
  };
  const source = known !== undefined || facts !== undefined ? "preset" : "preset-defaults";
  return withSuggestion({ provider, model, capabilities, source }, toolCalling, provider);
}

export function getByokToolCallingSupport(input: ByokInferenceInput): ByokToolCallingSupport {
  const { provider, model, capabilities, suggestedModel } = getByokModelCapabilities(input);
  return {
    provider,
    model,
    ...(capabilities !== undefined && { supportsToolCalling: capabilities.toolCalling }),
    ...(suggestedModel !== undefined && { suggestedModel }),
  };
}
