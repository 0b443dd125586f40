// The scored choice of a model for a set of criteria, with its reason, alternatives and warnings.
import type {
  ModelCapability,
  ModelCategory,
  ModelDefinition,
  ModelFamily,
} from "./model-types.js";

export interface ModelSelectionCriteria {
  modelId?: string;
  provider?: string;
  providers?: string[];
  excludeProviders?: string[];
  category?: ModelCategory;
  categories?: ModelCategory[];
  requiredCapabilities?: ModelCapability[];
  minContextWindow?: number;
  maxContextWindow?: number;
  maxCostPerMToken?: number;
  modelFamily?: string;
  requiredFeatureFlags?: string[];
  preferSpeed?: boolean;
  preferQuality?: boolean;
  preferCost?: boolean;
  preferredCapabilities?: ModelCapability[];
}

export interface ModelSelectionResult {
  model: ModelDefinition;
  reason: string;
  /** Ids of the runners-up. */
  alternatives: string[];
  warnings?: string[];
}

/** What the selection reads of the registry. */
export interface SelectionSource {
  getModel(id: string): ModelDefinition | undefined;
  getAllModels(): ModelDefinition[];
  getActiveModels(): ModelDefinition[];
  getFamily(id: string): ModelFamily | undefined;
}

const CATEGORY_BASE: Partial<Record<ModelCategory, number>> = {
  flagship: 100,
  reasoning: 90,
  coding: 85,
  multimodal: 80,
  specialized: 75,
  fast: 70,
  economical: 60,
  legacy: 30,
  deprecated: 10,
};
const OTHER_CATEGORY_BASE = 50;
const STATUS_PENALTY: Partial<Record<ModelDefinition["status"], number>> = {
  deprecated: 50,
  beta: 10,
  preview: 5,
};

export function chooseModel(
  source: SelectionSource,
  criteria: ModelSelectionCriteria,
): ModelSelectionResult {
  const requested = criteria.modelId === undefined ? undefined : source.getModel(criteria.modelId);
  if (requested !== undefined) {
    return withWarnings({
      model: requested,
      reason: "Specific model requested",
      alternatives: alternativesOf(source, requested),
    });
  }
  const ranked = source
    .getActiveModels()
    .filter((model) => matches(model, criteria))
    .map((model, index) => ({ model, index, score: score(source, model, criteria) }))
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .map(({ model }) => model);
  const model = ranked[0];
  if (model === undefined) throw new Error("No models match the selection criteria");
  return withWarnings({
    model,
    reason: reasonFor(model, criteria),
    alternatives: ranked.slice(1, 4).map((alternative) => alternative.id),
  });
}

function matches(model: ModelDefinition, criteria: ModelSelectionCriteria): boolean {
  if (criteria.provider !== undefined) {
    if (model.provider !== criteria.provider) return false;
  } else if (criteria.providers !== undefined && criteria.providers.length > 0) {
    if (!criteria.providers.includes(model.provider)) return false;
  }
  if (criteria.excludeProviders?.includes(model.provider) === true) return false;
  if (criteria.category !== undefined) {
    if (model.category !== criteria.category) return false;
  } else if (criteria.categories !== undefined && criteria.categories.length > 0) {
    if (!criteria.categories.includes(model.category)) return false;
  }
  if (criteria.requiredCapabilities?.some((flag) => !model.capabilities[flag]) === true) {
    return false;
  }
  const context = model.limits.contextWindow;
  if (criteria.minContextWindow && context < criteria.minContextWindow) return false;
  if (criteria.maxContextWindow && context > criteria.maxContextWindow) return false;
  const { input, output } = model.pricing.standard;
  if (
    criteria.maxCostPerMToken &&
    (input > criteria.maxCostPerMToken || output > criteria.maxCostPerMToken)
  ) {
    return false;
  }
  if (criteria.modelFamily !== undefined && model.family !== criteria.modelFamily) return false;
  const flags = model.featureFlags ?? [];
  return criteria.requiredFeatureFlags?.every((flag) => flags.includes(flag)) ?? true;
}

function score(
  source: SelectionSource,
  model: ModelDefinition,
  criteria: ModelSelectionCriteria,
): number {
  let total = CATEGORY_BASE[model.category] ?? OTHER_CATEGORY_BASE;
  const id = model.id;
  if (
    criteria.preferSpeed === true &&
    (model.category === "fast" || id.includes("mini") || id.includes("nano"))
  ) {
    total += 30;
  }
  if (
    criteria.preferQuality === true &&
    (model.category === "flagship" || id.includes("pro") || id.includes("max"))
  ) {
    total += 30;
  }
  if (criteria.preferCost === true) {
    const mean = (model.pricing.standard.input + model.pricing.standard.output) / 2;
    if (mean < 1) total += 40;
    else if (mean < 5) total += 20;
    else if (mean < 10) total += 10;
  }
  for (const flag of criteria.preferredCapabilities ?? []) {
    if (model.capabilities[flag]) total += 5;
  }
  if (source.getFamily(model.family)?.isLatest === true) total += 15;
  return total - (STATUS_PENALTY[model.status] ?? 0);
}

function alternativesOf(source: SelectionSource, model: ModelDefinition): string[] {
  const others = source
    .getAllModels()
    .filter((other) => other.id !== model.id && other.status !== "deprecated");
  const sameFamily = others.filter((other) => other.family === model.family).slice(0, 2);
  const sameCategory = others
    .filter((other) => other.category === model.category && other.provider !== model.provider)
    .slice(0, 2);
  return [...new Set([...sameFamily, ...sameCategory].map((other) => other.id))].slice(0, 3);
}

function reasonFor(model: ModelDefinition, criteria: ModelSelectionCriteria): string {
  const parts = [
    criteria.provider !== undefined && `Provider: ${criteria.provider}`,
    criteria.category !== undefined && `Category: ${criteria.category}`,
    criteria.preferSpeed === true && "Optimized for speed",
    criteria.preferQuality === true && "Optimized for quality",
    criteria.preferCost === true && "Optimized for cost",
  ].filter((part): part is string => typeof part === "string");
  return `Selected ${model.name}: ${parts.length > 0 ? parts.join(", ") : "Best overall match"}`;
}

function withWarnings(result: ModelSelectionResult): ModelSelectionResult {
  const { model } = result;
  const warnings: string[] = [];
  if (model.status === "deprecated") {
    warnings.push(
      `${model.name} is deprecated and will be removed on ${model.deprecationDate ?? "an unannounced date"}`,
    );
    const replacement = model.metadata?.replacedBy;
    if (replacement !== undefined) warnings.push(`Consider using ${replacement} instead`);
  } else if (model.status === "beta") {
    warnings.push(`${model.name} is in beta and may have breaking changes`);
  } else if (model.status === "preview") {
    warnings.push(`${model.name} is in preview with limited availability`);
  }
  return warnings.length > 0 ? { ...result, warnings } : result;
}
