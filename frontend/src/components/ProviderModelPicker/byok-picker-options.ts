// What the picker offers while the user's own keys are in use: only providers with a stored key,
// in the BYOK list's order, and for the shown one its discovered, configured and default models.
import { BYOK_PROVIDERS, type ByokProvider, type ByokProviderMeta } from "@quorvantel/shared";
import type { ByokConfigs } from "../../stores/byok-store";

export interface ByokPickerOptions {
  offered: ByokProviderMeta[];
  /** The active provider when it has a key, else the first offered one. */
  shown: ByokProvider | null;
  models: string[];
  shownModel: string | null;
  /** The shown provider has a stored key (only such a provider is ever shown). */
  hasKey: boolean;
}

function present(value: string | undefined): value is string {
  return value !== undefined && value.trim() !== "";
}

export function byokPickerOptions(
  activeProvider: ByokProvider | null,
  configs: ByokConfigs,
): ByokPickerOptions {
  const offered = BYOK_PROVIDERS.filter((meta) => configs[meta.id]?.hasKey === true);
  const shown =
    activeProvider !== null && configs[activeProvider]?.hasKey === true
      ? activeProvider
      : (offered[0]?.id ?? null);
  if (shown === null) return { offered, shown, models: [], shownModel: null, hasKey: false };
  const config = configs[shown];
  const defaultModel = BYOK_PROVIDERS.find((meta) => meta.id === shown)?.defaultModel;
  const models = [
    ...new Set([...(config?.discoveredModels ?? []), config?.model, defaultModel].filter(present)),
  ];
  const configured = present(config?.model) ? config.model : undefined;
  const shownModel = configured ?? models[0] ?? defaultModel ?? null;
  return { offered, shown, models, shownModel, hasKey: true };
}

/** The model a newly chosen BYOK provider starts with, when its settings name none. */
export function defaultModelToStore(provider: ByokProvider, configs: ByokConfigs): string | null {
  if (present(configs[provider]?.model)) return null;
  return BYOK_PROVIDERS.find((meta) => meta.id === provider)?.defaultModel ?? null;
}
