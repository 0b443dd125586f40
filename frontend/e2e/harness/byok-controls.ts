// What a browser test reaches of the page's BYOK side: the key requests as the settings panel
// makes them, and the stores it reads.
import type { ByokProvider } from "@quorvantel/shared";
import { ByokRequestError, deleteApiKey, storeApiKey } from "../../src/gateway/byok-requests";
import { BYOK_LOCAL_ENTRY_KEY } from "../../src/stores/byok-local-entry";
import { useByokStore } from "../../src/stores/byok-store";
import { useConnectionStore } from "../../src/stores/connection-store";
import type { ByokHarnessControls, ByokOutcome } from "./setup";

async function outcome(request: Promise<unknown>): Promise<ByokOutcome> {
  try {
    const value = await request;
    return { value: value ?? null };
  } catch (error) {
    const failure = error instanceof ByokRequestError ? error : new ByokRequestError(String(error));
    return { error: { message: failure.message, code: failure.code ?? null } };
  }
}

export function byokControls(): ByokHarnessControls {
  return {
    async storeKey(provider, key) {
      const result = await outcome(storeApiKey(provider, key));
      // As the settings panel does once the gateway has the key.
      if ("value" in result) {
        useByokStore
          .getState()
          .markKeyStored(
            provider as ByokProvider,
            typeof result.value === "string" ? result.value : undefined,
          );
      }
      return result;
    },
    deleteKey: (provider) => outcome(deleteApiKey(provider)),
    setActiveProvider: (provider) =>
      useByokStore.getState().setActiveProvider(provider as ByokProvider),
    markKeyStored: (provider, masked) =>
      useByokStore.getState().markKeyStored(provider as ByokProvider, masked),
    setProviderConfig: (provider, patch) =>
      useByokStore.getState().setProviderConfig(provider as ByokProvider, patch),
    state: () => JSON.parse(JSON.stringify(useByokStore.getState())) as Record<string, unknown>,
    connection: () => {
      const { status, runtimeState } = useConnectionStore.getState();
      return { status, runtimeState };
    },
    localEntry: () => localStorage.getItem(BYOK_LOCAL_ENTRY_KEY),
  };
}
