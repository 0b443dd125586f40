// Loads the managed provider catalogue once per sign-in and writes the user's managed provider
// and model choice back to the gateway.
import { useEffect, useRef } from "react";
import { fetchProviders, switchModelSelection } from "../lib/api/api-models";
import { failureText } from "../lib/failure-text";
import { useAuthStore, type AuthStatus } from "../stores/auth-store";
import { useProviderStore } from "../stores/provider-store";

interface CatalogueInputs {
  gatewayUrl: string;
  status: AuthStatus;
  accessToken: string | null;
}

function sameInputs(a: CatalogueInputs, b: CatalogueInputs): boolean {
  return a.gatewayUrl === b.gatewayUrl && a.status === b.status && a.accessToken === b.accessToken;
}

/**
 * Mounted once by the application frame. Loads the catalogue when signed in with a token and
 * the store is neither hydrated nor loading. An answer whose inputs changed meanwhile (a token
 * refresh mid-load) is dropped, and the catalogue is then loaded again for the current inputs:
 * the load started for the new token was skipped as "already loading".
 */
export function useProviderModel(gatewayUrl: string): void {
  const status = useAuthStore((state) => state.status);
  const accessToken = useAuthStore((state) => state.accessToken);
  const current = useRef<CatalogueInputs | null>(null);
  const started = useRef<CatalogueInputs | null>(null);

  useEffect(() => {
    const load = (inputs: CatalogueInputs | null): void => {
      if (inputs === null || inputs.gatewayUrl === "" || inputs.status !== "signed_in") return;
      const token = inputs.accessToken;
      if (token === null || token === "") return;
      const store = useProviderStore.getState();
      if (store.hydrated || store.loading) return;
      started.current = inputs;
      store.setLoading(true);
      store.setError(null);
      const settle = (apply: () => void): void => {
        // A newer load owns the store's loading flag now.
        if (started.current !== inputs) return;
        if (current.current !== null && sameInputs(current.current, inputs)) {
          apply();
          return;
        }
        useProviderStore.getState().setLoading(false);
        load(current.current);
      };
      fetchProviders(inputs.gatewayUrl, token).then(
        (answer) =>
          settle(() =>
            useProviderStore.getState().hydrate(answer.providers, {
              provider: answer.selectedProvider,
              model: answer.selectedModel,
            }),
          ),
        (error: unknown) =>
          settle(() => {
            const providers = useProviderStore.getState();
            providers.setError(failureText(error, "Failed to load providers"));
            providers.setLoading(false);
          }),
      );
    };
    const inputs = { gatewayUrl, status, accessToken };
    current.current = inputs;
    load(inputs);
  }, [gatewayUrl, status, accessToken]);
}

/**
 * Applies a managed choice at once, stores it at the gateway and takes the gateway's answer as
 * the selection; a failure restores the previous selection and shows the error. `setBusy`
 * marks the picker while the request runs.
 */
export async function switchManagedSelection(
  gatewayUrl: string,
  choice: { provider: string; model: string },
  setBusy: (busy: boolean) => void,
): Promise<void> {
  const accessToken = useAuthStore.getState().accessToken;
  if (accessToken === null || accessToken === "") return;
  const store = useProviderStore.getState();
  const previous = { provider: store.selectedProvider, model: store.selectedModel };
  store.applyRemoteSelection(choice.provider, choice.model);
  setBusy(true);
  store.setSwitching(true);
  store.setError(null);
  try {
    const answer = await switchModelSelection(
      gatewayUrl,
      accessToken,
      choice.provider,
      choice.model,
    );
    useProviderStore.getState().applyRemoteSelection(answer.provider, answer.model);
  } catch (error) {
    const providers = useProviderStore.getState();
    if (previous.provider !== null) {
      providers.applyRemoteSelection(previous.provider, previous.model);
    }
    providers.setError(failureText(error, "Failed to switch model"));
  } finally {
    useProviderStore.getState().setSwitching(false);
    setBusy(false);
  }
}

/** The managed choice a provider pick means: its default model when listed, else its first. */
export function choiceForProvider(providerId: string): { provider: string; model: string } | null {
  const entry = useProviderStore.getState().providers.find((p) => p.provider === providerId);
  if (entry === undefined || entry.models.length === 0) return null;
  const model = entry.models.some((listed) => listed.value === entry.defaultModel)
    ? entry.defaultModel
    : entry.models[0]?.value;
  return model === undefined ? null : { provider: providerId, model };
}

/** The managed choice a model pick means, or null when the selected provider does not list it. */
export function choiceForModel(model: string): { provider: string; model: string } | null {
  const { providers, selectedProvider } = useProviderStore.getState();
  const entry = providers.find((p) => p.provider === selectedProvider);
  if (entry?.models.some((listed) => listed.value === model) !== true) return null;
  return { provider: entry.provider, model };
}
