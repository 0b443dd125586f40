// The page's one update store and the periodic check the frame mounts.
import { useEffect } from "react";
import { useStore } from "zustand";
import type { StoreApi } from "zustand/vanilla";
import { APP_VERSION, UPDATE_MANIFEST_URL } from "../config/build-constants";
import { fetchManifestFresh } from "../lib/update/manifest";
import { createUpdateStore, type UpdateState } from "../lib/update/update-store";

export const UPDATE_CHECK_INTERVAL_MS = 4 * 60 * 60 * 1000;

let pageStore: StoreApi<UpdateState> | undefined;

/** The page's update store, created (and its stored state loaded) on first use. */
export function pageUpdateStore(): StoreApi<UpdateState> {
  pageStore ??= createUpdateStore();
  return pageStore;
}

export function useUpdateStore<T>(selector: (state: UpdateState) => T): T {
  return useStore(pageUpdateStore(), selector);
}

/** Checks the manifest at once and every four hours while mounted; failures change nothing. */
export function useUpdateCheck(): void {
  useEffect(() => {
    let active = true;
    const check = async () => {
      const manifest = await fetchManifestFresh(UPDATE_MANIFEST_URL);
      if (!active || manifest === undefined) return;
      const store = pageUpdateStore().getState();
      store.setManifest(manifest, APP_VERSION);
      store.markCheckedAt(new Date().toISOString());
    };
    void check();
    const timer = setInterval(() => void check(), UPDATE_CHECK_INTERVAL_MS);
    return () => {
      active = false;
      clearInterval(timer);
    };
  }, []);
}
