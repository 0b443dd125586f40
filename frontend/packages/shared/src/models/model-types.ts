// The shape of the managed providers' model catalogue.

export type ManagedProvider = "openai" | "anthropic" | "google";

export type ModelApiType = "responses" | "chat-completions" | "messages" | "realtime";

export type ModelCategory =
  | "flagship"
  | "reasoning"
  | "coding"
  | "fast"
  | "economical"
  | "multimodal"
  | "specialized"
  | "legacy"
  | "deprecated";

export type ModelStatus = "active" | "beta" | "preview" | "deprecated" | "disabled";

export type ReasoningEffort = "low" | "medium" | "high" | "xhigh" | "max";

export interface ModelCapabilities {
  textGeneration: boolean;
  toolCalling: boolean;
  streaming: boolean;
  reasoning: boolean;
  codeGeneration: boolean;
  vision: boolean;
  audio: boolean;
  realtime: boolean;
  agentMode: boolean;
  webSearch: boolean;
  codeInterpreter: boolean;
  fileSearch: boolean;
  structuredOutput: boolean;
  systemPrompt: boolean;
  multiTurn: boolean;
  batchProcessing: boolean;
}

export type ModelCapability = keyof ModelCapabilities;

/** US dollars per million tokens. */
export interface PriceTier {
  input: number;
  output: number;
  cachedInput?: number;
}

export interface ModelPricing {
  standard: PriceTier;
  batch?: PriceTier;
  flex?: PriceTier;
  priority?: PriceTier;
}

export interface ModelLimits {
  contextWindow: number;
  maxOutputTokens: number;
  requestsPerMinute?: number;
  tokensPerMinute?: number;
}

export interface ModelMetadata {
  trainingCutoff?: string;
  /** Alternative ids the model is known by. */
  aliases?: string[];
  tags: string[];
  recommendedFor: string[];
  notes?: string;
  replacedBy?: string;
}

export interface ModelDefinition {
  id: string;
  name: string;
  description: string;
  provider: ManagedProvider;
  apiType: ModelApiType;
  /** The id sent to the provider. */
  apiModelId: string;
  category: ModelCategory;
  family: string;
  version: string;
  status: ModelStatus;
  releaseDate: string;
  deprecationDate?: string;
  replacedBy?: string;
  capabilities: ModelCapabilities;
  reasoningEffort?: ReasoningEffort[];
  pricing: ModelPricing;
  limits: ModelLimits;
  metadata?: ModelMetadata;
  featureFlags?: string[];
}

export interface ModelFamily {
  id: string;
  name: string;
  description: string;
  provider: ManagedProvider;
  flagshipModel: string;
  /** Informational: a model belongs to the family its own `family` names. */
  models: string[];
  releaseDate: string;
  isLatest: boolean;
}

export interface ProviderModelConfig {
  provider: ManagedProvider;
  displayName: string;
  description: string;
  isEnabled: boolean;
  apiKeyRequired: boolean;
  apiKeyPrefix: string;
  baseUrl: string;
  families: string[];
  defaultModel: string;
  supportsStreaming: boolean;
  supportsToolCalling: boolean;
  supportsBYOK: boolean;
  supportsSaaS: boolean;
}

/** One provider's part of the catalogue, registered in this order. */
export interface ProviderCatalogue {
  provider: ProviderModelConfig;
  families: ModelFamily[];
  models: ModelDefinition[];
}
