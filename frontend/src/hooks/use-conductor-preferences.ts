// The conductor's preferences at the gateway: read once per signed-in user (mounted by the
// application frame), and written back one key per change from the settings panel.
import { useCallback, useEffect, useState } from "react";
import {
  fetchConductorPreferences,
  PREF_KEY_TO_STORE,
  saveConductorPreference,
  type ConductorPrefKey,
  type ConductorPrefsPayload,
} from "../lib/conductor/preferences";
import { useAuthStore } from "../stores/auth-store";
import { useConductorStore } from "../stores/conductor-store";

export const PREFERENCE_SAVE_FAILED_TEXT = "Could not save preference. Will retry on next change.";

/**
 * Reads the signed-in user's conductor preferences once. A read cut short by a new token is
 * made again with it; one that failed or found junk leaves the defaults and is not repeated.
 * A change of user resets the store, and with it the read.
 */
export function useConductorPreferencesHydration(gatewayUrl: string): void {
  const status = useAuthStore((state) => state.status);
  const accessToken = useAuthStore((state) => state.accessToken);
  const read = useConductorStore((state) => state.preferencesRead);

  useEffect(() => {
    if (status !== "signed_in" || accessToken === null || accessToken === "" || read) return;
    const cancel = new AbortController();
    fetchConductorPreferences(gatewayUrl, accessToken, cancel.signal)
      .then((patch) => {
        if (cancel.signal.aborted) return;
        const store = useConductorStore.getState();
        if (patch !== null) store.setPreferences(patch);
        store.markPreferencesRead();
      })
      .catch(() => {
        if (!cancel.signal.aborted) useConductorStore.getState().markPreferencesRead();
      });
    return () => cancel.abort();
  }, [gatewayUrl, status, accessToken, read]);
}

export interface ConductorPreferenceChange {
  /** The last save's failure text, or null. */
  saveError: string | null;
  /** Sets the preference at once and stores it at the gateway when signed in. */
  handleChange: <K extends ConductorPrefKey>(key: K, value: ConductorPrefsPayload[K]) => void;
}

export function useConductorPreferenceChange(gatewayUrl: string): ConductorPreferenceChange {
  const [saveError, setSaveError] = useState<string | null>(null);
  const handleChange = useCallback(
    <K extends ConductorPrefKey>(key: K, value: ConductorPrefsPayload[K]) => {
      useConductorStore.getState().setPreferences({ [PREF_KEY_TO_STORE[key]]: value });
      setSaveError(null);
      const token = useAuthStore.getState().accessToken;
      if (token === null || token === "") return;
      saveConductorPreference(gatewayUrl, token, key, value).catch((error: unknown) => {
        console.error("conductor pref persist failed", error);
        setSaveError(PREFERENCE_SAVE_FAILED_TEXT);
      });
    },
    [gatewayUrl],
  );
  return { saveError, handleChange };
}
