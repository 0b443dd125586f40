// The index over the managed model catalogue: look-ups, the scored model selection and a few
// small queries. One registry per page, built on first use.
import { ANTHROPIC_CATALOGUE } from "./anthropic-models.js";
import { GOOGLE_CATALOGUE } from "./google-models.js";
import type {
  ManagedProvider,
  ModelApiType,
  ModelCapability,
  ModelCategory,
  ModelDefinition,
  ModelFamily,
  ProviderCatalogue,
  ProviderModelConfig,
} from "./model-types.js";
import { OPENAI_CATALOGUE } from "./openai-models.js";
import {
  chooseModel,
  type ModelSelectionCriteria,
  type ModelSelectionResult,
} from "./model-selection.js";

export const MODEL_CATALOGUE: readonly ProviderCatalogue[] = [
  OPENAI_CATALOGUE,
  ANTHROPIC_CATALOGUE,
  GOOGLE_CATALOGUE,
];

const PICKER_ORDER: readonly ModelCategory[] = [
  "flagship",
  "reasoning",
  "coding",
  "fast",
  "multimodal",
  "economical",
  "specialized",
  "legacy",
  "deprecated",
];

const ACTIVE_STATUSES = new Set(["active", "beta", "preview"]);

export interface ModelListResponse {
  providers: ProviderModelConfig[];
  totalModels: number;
  lastUpdated: string;
}

export interface ModelDetailsResponse {
  model: ModelDefinition;
  family: ModelFamily;
  provider: ProviderModelConfig;
}

export interface FrontendModelOption {
  value: string;
  label: string;
  category: ModelCategory;
}

function pushTo<K>(index: Map<K, string[]>, key: K, id: string): void {
  const list = index.get(key);
  if (list === undefined) index.set(key, [id]);
  else list.push(id);
}

export class ModelRegistry {
  readonly #models = new Map<string, ModelDefinition>();
  readonly #families = new Map<string, ModelFamily>();
  readonly #providers = new Map<ManagedProvider, ProviderModelConfig>();
  readonly #byProvider = new Map<ManagedProvider, string[]>();
  readonly #byCategory = new Map<ModelCategory, string[]>();
  readonly #byApiType = new Map<ModelApiType, string[]>();

  constructor(catalogue: readonly ProviderCatalogue[] = MODEL_CATALOGUE) {
    for (const { provider, families, models } of catalogue) {
      this.#providers.set(provider.provider, provider);
      this.#byProvider.set(provider.provider, []);
      for (const family of families) this.#families.set(family.id, family);
      for (const model of models) this.#register(model);
    }
  }

  #register(model: ModelDefinition): void {
    this.#models.set(model.id, model);
    pushTo(this.#byProvider, model.provider, model.id);
    pushTo(this.#byCategory, model.category, model.id);
    pushTo(this.#byApiType, model.apiType, model.id);
  }

  #resolve(ids: readonly string[] | undefined): ModelDefinition[] {
    return (ids ?? []).flatMap((id) => this.#models.get(id) ?? []);
  }

  getModel(id: string): ModelDefinition | undefined {
    return this.#models.get(id);
  }

  getModelOrThrow(id: string): ModelDefinition {
    const model = this.#models.get(id);
    if (model === undefined) throw new Error(`Model not found: ${id}`);
    return model;
  }

  getAllModels(): ModelDefinition[] {
    return [...this.#models.values()];
  }

  getModelsByProvider(provider: string): ModelDefinition[] {
    return this.#resolve(this.#byProvider.get(provider as ManagedProvider));
  }

  getModelsByCategory(category: string): ModelDefinition[] {
    return this.#resolve(this.#byCategory.get(category as ModelCategory));
  }

  getModelsByApiType(apiType: string): ModelDefinition[] {
    return this.#resolve(this.#byApiType.get(apiType as ModelApiType));
  }

  getActiveModels(): ModelDefinition[] {
    return this.getAllModels().filter((model) => ACTIVE_STATUSES.has(model.status));
  }

  getDeprecatedModels(): ModelDefinition[] {
    return this.getAllModels().filter((model) => model.status === "deprecated");
  }

  getFamily(id: string): ModelFamily | undefined {
    return this.#families.get(id);
  }

  getAllFamilies(): ModelFamily[] {
    return [...this.#families.values()];
  }

  getFamiliesByProvider(provider: string): ModelFamily[] {
    return this.getAllFamilies().filter((family) => family.provider === provider);
  }

  getLatestFamilies(): ModelFamily[] {
    return this.getAllFamilies().filter((family) => family.isLatest);
  }

  getProvider(provider: string): ProviderModelConfig | undefined {
    return this.#providers.get(provider as ManagedProvider);
  }

  getAllProviders(): ProviderModelConfig[] {
    return [...this.#providers.values()];
  }

  getEnabledProviders(): ProviderModelConfig[] {
    return this.getAllProviders().filter((provider) => provider.isEnabled);
  }

  selectModel(criteria: ModelSelectionCriteria = {}): ModelSelectionResult {
    return chooseModel(this, criteria);
  }

  getModelListResponse(): ModelListResponse {
    return {
      providers: this.getEnabledProviders(),
      totalModels: this.#models.size,
      lastUpdated: new Date().toISOString(),
    };
  }

  getModelDetailsResponse(id: string): ModelDetailsResponse {
    const model = this.getModelOrThrow(id);
    const family = this.#families.get(model.family);
    const provider = this.#providers.get(model.provider);
    if (family === undefined || provider === undefined) {
      throw new Error(`Invalid model configuration for ${id}`);
    }
    return { model, family, provider };
  }

  getFrontendModelList(provider: string): FrontendModelOption[] {
    return this.getModelsByProvider(provider)
      .filter((model) => model.status !== "deprecated" && model.status !== "disabled")
      .map((model, index) => ({ model, index }))
      .sort(
        (a, b) =>
          PICKER_ORDER.indexOf(a.model.category) - PICKER_ORDER.indexOf(b.model.category) ||
          a.index - b.index,
      )
      .map(({ model }) => ({ value: model.id, label: model.name, category: model.category }));
  }

  isValidModel(id: string): boolean {
    return this.#models.has(id);
  }

  isModelActive(id: string): boolean {
    return this.#models.get(id)?.status === "active";
  }

  getApiType(id: string): ModelApiType | undefined {
    return this.#models.get(id)?.apiType;
  }

  hasCapability(id: string, capability: ModelCapability): boolean {
    return this.#models.get(id)?.capabilities[capability] === true;
  }

  getModelPricing(id: string): { input: number; output: number } | undefined {
    const standard = this.#models.get(id)?.pricing.standard;
    return standard === undefined ? undefined : { input: standard.input, output: standard.output };
  }

  getReplacementModel(id: string): string | undefined {
    return this.#models.get(id)?.metadata?.replacedBy;
  }

  calculateCost(id: string, inputTokens: number, outputTokens: number): number {
    const standard = this.#models.get(id)?.pricing.standard;
    if (standard === undefined) return 0;
    return (
      (inputTokens / 1_000_000) * standard.input + (outputTokens / 1_000_000) * standard.output
    );
  }

  searchModels(query: string): ModelDefinition[] {
    const needle = query.toLowerCase();
    return this.getAllModels().filter(
      (model) =>
        model.id.toLowerCase().includes(needle) ||
        model.name.toLowerCase().includes(needle) ||
        model.description.toLowerCase().includes(needle) ||
        (model.metadata?.tags ?? []).some((tag) => tag.toLowerCase().includes(needle)),
    );
  }
}

let registry: ModelRegistry | null = null;

export function getModelRegistry(): ModelRegistry {
  registry ??= new ModelRegistry();
  return registry;
}

export function resetModelRegistry(): void {
  registry = null;
}

export const modelRegistry = { get: getModelRegistry, reset: resetModelRegistry };
