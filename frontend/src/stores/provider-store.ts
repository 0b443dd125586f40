// The managed provider catalogue the model picker offers and the account's chosen provider and
// model. Loaded once per sign-in (use-provider-model), dropped with the signed-in user.
import { create } from "zustand";
import type { ProviderInfo } from "../lib/api/api-models";
import { registerRuntimeReset } from "./runtime-reset";

export type { ProviderInfo };

export interface ProviderChoice {
  provider: string | null;
  model: string | null;
}

/**
 * The selection for a preferred provider and model: the preferred provider when it lists any
 * model (enabled or not), else the first enabled provider with models, else the first with
 * models; then the preferred model when listed, else the provider's default when listed, else
 * its first model.
 */
export function resolveProviderSelection(
  providers: readonly ProviderInfo[],
  preferred: ProviderChoice,
): ProviderChoice {
  const withModels = providers.filter((entry) => entry.models.length > 0);
  const fallback = withModels.find((entry) => entry.isEnabled) ?? withModels[0];
  const chosen =
    (preferred.provider ? withModels.find((e) => e.provider === preferred.provider) : undefined) ??
    fallback;
  if (chosen === undefined) return { provider: null, model: null };
  const listed = (model: string | null | undefined) =>
    model ? chosen.models.some((entry) => entry.value === model) : false;
  const model = listed(preferred.model)
    ? preferred.model
    : listed(chosen.defaultModel)
      ? chosen.defaultModel
      : (chosen.models[0]?.value ?? null);
  return { provider: chosen.provider, model };
}

interface ProviderState {
  hydrated: boolean;
  providers: ProviderInfo[];
  selectedProvider: string | null;
  selectedModel: string | null;
  loading: boolean;
  switching: boolean;
  error: string | null;
  hydrate: (providers: ProviderInfo[], preferred: ProviderChoice) => void;
  selectProvider: (id: string) => void;
  selectModel: (model: string) => void;
  applyRemoteSelection: (provider: string | null, model: string | null) => void;
  setLoading: (loading: boolean) => void;
  setSwitching: (switching: boolean) => void;
  setError: (error: string | null) => void;
  reset: () => void;
}

const INITIAL = {
  hydrated: false,
  providers: [],
  selectedProvider: null,
  selectedModel: null,
  loading: false,
  switching: false,
  error: null,
};

function selectionFields({ provider, model }: ProviderChoice) {
  return { selectedProvider: provider, selectedModel: model };
}

export const useProviderStore = create<ProviderState>()((set, get) => ({
  ...INITIAL,
  hydrate: (providers, preferred) =>
    set({
      providers: [...providers],
      ...selectionFields(resolveProviderSelection(providers, preferred)),
      hydrated: true,
      loading: false,
      switching: false,
      error: null,
    }),
  selectProvider: (id) => {
    const entry = get().providers.find((provider) => provider.provider === id);
    if (entry === undefined || entry.models.length === 0) return;
    set({ selectedProvider: id, selectedModel: entry.defaultModel });
  },
  selectModel: (model) => {
    const { providers, selectedProvider } = get();
    const entry = providers.find((provider) => provider.provider === selectedProvider);
    if (entry?.models.some((listed) => listed.value === model) !== true) return;
    set({ selectedModel: model });
  },
  applyRemoteSelection: (provider, model) =>
    set({
      ...selectionFields(resolveProviderSelection(get().providers, { provider, model })),
      error: null,
    }),
  setLoading: (loading) => set({ loading }),
  setSwitching: (switching) => set({ switching }),
  setError: (error) => set({ error }),
  reset: () => set(INITIAL),
}));

registerRuntimeReset("provider", () => useProviderStore.getState().reset());
