// What the update check knows: the last valid manifest of this page life, and per version
// whether the user was told and whether the user skipped it ("updates.json").
import { createStore, type StoreApi } from "zustand/vanilla";
import { openStore, saveKeyInBackground } from "../native/store";
import { compareVersions, type UpdateManifest } from "./manifest";

export const UPDATES_FILE = "updates.json";

const PERSISTED_KEYS = ["lastNotifiedVersion", "skippedVersion", "lastCheckedAt"] as const;
type PersistedKey = (typeof PERSISTED_KEYS)[number];

export interface UpdateState {
  manifest: UpdateManifest | null;
  currentVersion: string;
  lastNotifiedVersion: string | null;
  skippedVersion: string | null;
  lastCheckedAt: string | null;
  setManifest: (manifest: UpdateManifest, currentVersion: string) => void;
  markCheckedAt: (iso: string) => void;
  markToastShown: () => void;
  skipVersion: (version: string | null) => void;
  hasUpdate: () => boolean;
  shouldShowToast: () => boolean;
}

export function hasUpdate(
  state: Pick<UpdateState, "manifest" | "skippedVersion" | "currentVersion">,
): boolean {
  const { manifest } = state;
  return (
    manifest !== null &&
    manifest.version !== state.skippedVersion &&
    compareVersions(manifest.version, state.currentVersion) === 1
  );
}

export function shouldShowToast(state: UpdateState): boolean {
  return hasUpdate(state) && state.lastNotifiedVersion !== state.manifest?.version;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

export function createUpdateStore({
  persist = true,
}: { persist?: boolean } = {}): StoreApi<UpdateState> {
  // Keys changed before the stored values arrive keep their new value.
  const changed = new Set<PersistedKey>();
  const write = (key: PersistedKey, value: string | null) => {
    changed.add(key);
    if (persist) saveKeyInBackground(UPDATES_FILE, key, value);
  };

  const store = createStore<UpdateState>()((set, get) => ({
    manifest: null,
    currentVersion: "0.0.0",
    lastNotifiedVersion: null,
    skippedVersion: null,
    lastCheckedAt: null,
    setManifest: (manifest, currentVersion) => {
      const { skippedVersion } = get();
      if (skippedVersion !== null && compareVersions(currentVersion, skippedVersion) === 0) {
        set({ skippedVersion: null });
        write("skippedVersion", null);
      }
      set({ manifest, currentVersion });
    },
    markCheckedAt: (lastCheckedAt) => {
      set({ lastCheckedAt });
      write("lastCheckedAt", lastCheckedAt);
    },
    markToastShown: () => {
      const lastNotifiedVersion = get().manifest?.version ?? null;
      set({ lastNotifiedVersion });
      write("lastNotifiedVersion", lastNotifiedVersion);
    },
    skipVersion: (skippedVersion) => {
      set({ skippedVersion });
      write("skippedVersion", skippedVersion);
    },
    hasUpdate: () => hasUpdate(get()),
    shouldShowToast: () => shouldShowToast(get()),
  }));

  if (persist) {
    const load = async () => {
      const file = await openStore(UPDATES_FILE);
      const stored: Partial<Record<PersistedKey, string | null>> = {};
      for (const key of PERSISTED_KEYS) {
        if (!changed.has(key)) stored[key] = textOrNull(file.get(key));
      }
      store.setState(stored);
    };
    // A load failure is ignored: the in-memory state stays the truth.
    load().catch(() => undefined);
  }
  return store;
}
