// Fills the BYOK store from the gateway once per sign-in: the usage mode and model choice from
// the AI preferences, and which providers have a key stored. Signed out, the account's side of
// the store is dropped.
import { isKnownByokProvider, type ByokProvider, type UsageMode } from "@quorvantel/shared";
import { useEffect } from "react";
import {
  fetchAIPreferences,
  fetchStoredApiKeys,
  type UserAIPreferences,
} from "../lib/api/api-models";
import { useAuthStore } from "../stores/auth-store";
import { useByokStore } from "../stores/byok-store";

/** The arguments of the store's hydrate, as the gateway reports them. */
export interface ByokAccountState {
  usageMode: UsageMode;
  configuredProviders: ByokProvider[];
  activeProvider: ByokProvider | null;
  activeModel: string | null;
}

/**
 * Reads both gateway answers; a failed preferences call counts as managed use, a failed key
 * list as no keys, and keys of providers this build does not know are dropped.
 */
export async function loadByokAccountState(
  gatewayUrl: string,
  accessToken: string,
): Promise<ByokAccountState> {
  const [preferences, keys] = await Promise.allSettled([
    fetchAIPreferences(gatewayUrl, accessToken),
    fetchStoredApiKeys(gatewayUrl, accessToken),
  ]);
  const prefs: UserAIPreferences =
    preferences.status === "fulfilled" ? preferences.value : { usageMode: "SAAS" };
  const stored = keys.status === "fulfilled" ? keys.value : [];
  return {
    usageMode: prefs.usageMode === "BYOK" ? "BYOK" : "SAAS",
    configuredProviders: stored.map((entry) => entry.provider).filter(isKnownByokProvider),
    activeProvider: isKnownByokProvider(prefs.aiProvider) ? prefs.aiProvider : null,
    activeModel: typeof prefs.aiModel === "string" ? prefs.aiModel : null,
  };
}

/** Mounted once by the application frame with the gateway's base address. */
export function useByokHydration(gatewayUrl: string): void {
  const status = useAuthStore((state) => state.status);
  const accessToken = useAuthStore((state) => state.accessToken);
  const userId = useAuthStore((state) => state.user?.id ?? null);
  const hydrated = useByokStore((state) => state.hydrated);

  useEffect(() => {
    if (status !== "signed_in" || accessToken === null || accessToken === "" || gatewayUrl === "") {
      useByokStore.getState().resetRemoteState();
      return;
    }
    if (hydrated) return;
    let current = true;
    loadByokAccountState(gatewayUrl, accessToken)
      .then((state) => {
        if (!current) return;
        useByokStore
          .getState()
          .hydrate(
            state.usageMode,
            state.configuredProviders,
            state.activeProvider,
            state.activeModel,
          );
      })
      .catch((error: unknown) => console.error("BYOK state hydration failed", error));
    return () => {
      current = false;
    };
  }, [status, accessToken, userId, gatewayUrl, hydrated]);
}
