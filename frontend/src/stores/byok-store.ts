// The user's own-key settings: the usage mode, the provider active for BYOK, per-provider
// settings, which providers have a key stored on the gateway (keys themselves never reach the
// page beyond the request that stores them) and model health results. The non-secret settings
// are kept on this machine; the rest is the signed-in account's and dropped with it.
import {
  isKnownByokProvider,
  type ByokModelHealthStatus,
  type ByokProvider,
  type UsageMode,
} from "@quorvantel/shared";
import { create } from "zustand";
import {
  loadByokLocalEntry,
  writeByokLocalEntry,
  type ByokLocalSettings,
} from "./byok-local-entry";
import { registerRuntimeReset } from "./runtime-reset";

export interface ByokProviderConfig extends ByokLocalSettings {
  /** The gateway reported a stored key. */
  hasKey: boolean;
  /** The gateway's masked preview of the stored key. */
  masked?: string;
  /** Kept in memory only: headers often carry credentials. */
  customHeaders?: Record<string, string>;
}

/** What the settings panel may change of a provider's entry. */
export type ByokProviderPatch = ByokLocalSettings & { customHeaders?: Record<string, string> };

export interface ModelHealthEntry {
  status: ByokModelHealthStatus;
  statusCode?: number;
  message?: string;
  /** Epoch milliseconds. */
  lastChecked: number;
}

export const MODEL_HEALTH_TTL_MS = 3_600_000;

export function modelHealthKey(provider: ByokProvider, model: string): string {
  return `${provider}:${model}`;
}

export function isModelHealthFresh(entry: ModelHealthEntry | undefined, now = Date.now()): boolean {
  return entry !== undefined && now - entry.lastChecked < MODEL_HEALTH_TTL_MS;
}

export type ByokConfigs = Partial<Record<ByokProvider, ByokProviderConfig>>;

interface ByokState {
  hydrated: boolean;
  usageMode: UsageMode;
  activeProvider: ByokProvider | null;
  configs: ByokConfigs;
  modelHealth: Record<string, ModelHealthEntry>;
  hydrate(
    usageMode: UsageMode,
    configuredProviders: readonly string[],
    activeProvider?: ByokProvider | null,
    activeModel?: string | null,
  ): void;
  setUsageMode(mode: UsageMode): void;
  setActiveProvider(provider: ByokProvider): void;
  setProviderConfig(provider: ByokProvider, patch: ByokProviderPatch): void;
  markKeyStored(provider: ByokProvider, masked?: string): void;
  markKeyDeleted(provider: ByokProvider): void;
  setModelHealth(
    provider: ByokProvider,
    model: string,
    entry: Omit<ModelHealthEntry, "lastChecked"> & { lastChecked?: number },
  ): void;
  clearModelHealth(provider: ByokProvider, model?: string): void;
  resetRemoteState(): void;
}

function initialConfigs(): { activeProvider: ByokProvider | null; configs: ByokConfigs } {
  const entry = loadByokLocalEntry();
  const configs: ByokConfigs = {};
  for (const [provider, settings] of Object.entries(entry.configs) as [
    ByokProvider,
    ByokLocalSettings,
  ][]) {
    configs[provider] = { ...settings, hasKey: false };
  }
  return { activeProvider: entry.activeProvider, configs };
}

/** Only the fields a patch may set, so no stray member (a key, say) enters the store. */
function localFields(patch: ByokProviderPatch): ByokProviderPatch {
  const fields = ["baseUrl", "model", "discoveredModels", "customHeaders"] as const;
  return Object.fromEntries(
    fields.filter((field) => Object.hasOwn(patch, field)).map((field) => [field, patch[field]]),
  );
}

/** The entry without the account's side of it: key flag, preview, in-memory headers. */
function localPart(config: ByokProviderConfig): ByokProviderConfig {
  const { baseUrl, model, discoveredModels } = config;
  return {
    hasKey: false,
    ...(baseUrl !== undefined && { baseUrl }),
    ...(model !== undefined && { model }),
    ...(discoveredModels !== undefined && { discoveredModels }),
  };
}

function withoutProviderHealth(
  health: Record<string, ModelHealthEntry>,
  provider: ByokProvider,
): Record<string, ModelHealthEntry> {
  const prefix = `${provider}:`;
  return Object.fromEntries(Object.entries(health).filter(([key]) => !key.startsWith(prefix)));
}

export const useByokStore = create<ByokState>()((set, get) => {
  const persist = () => {
    const { activeProvider, configs } = get();
    writeByokLocalEntry(activeProvider, configs);
  };
  const entryOf = (provider: ByokProvider): ByokProviderConfig =>
    get().configs[provider] ?? { hasKey: false };

  return {
    hydrated: false,
    usageMode: "SAAS",
    ...initialConfigs(),
    modelHealth: {},

    hydrate(usageMode, configuredProviders, activeProvider, activeModel) {
      const configured = configuredProviders.filter(isKnownByokProvider);
      const configs: ByokConfigs = {};
      for (const [provider, config] of Object.entries(get().configs) as [
        ByokProvider,
        ByokProviderConfig,
      ][]) {
        configs[provider] = { ...config, hasKey: configured.includes(provider) };
      }
      for (const provider of configured) configs[provider] = { ...entryOf(provider), hasKey: true };
      const givenActive = isKnownByokProvider(activeProvider) ? activeProvider : null;
      set({
        hydrated: true,
        usageMode,
        configs,
        activeProvider: givenActive ?? get().activeProvider ?? configured[0] ?? null,
      });
      if (givenActive !== null && typeof activeModel === "string" && activeModel !== "") {
        get().setProviderConfig(givenActive, { model: activeModel });
      } else {
        persist();
      }
    },

    setUsageMode: (usageMode) => set({ usageMode }),

    setActiveProvider(provider) {
      if (!isKnownByokProvider(provider)) return;
      set({
        activeProvider: provider,
        configs: { ...get().configs, [provider]: entryOf(provider) },
      });
      persist();
    },

    setProviderConfig(provider, patch) {
      if (!isKnownByokProvider(provider)) return;
      set({
        configs: { ...get().configs, [provider]: { ...entryOf(provider), ...localFields(patch) } },
      });
      persist();
    },

    markKeyStored(provider, masked) {
      if (!isKnownByokProvider(provider)) return;
      const entry: ByokProviderConfig = { ...entryOf(provider), hasKey: true };
      if (typeof masked === "string" && masked !== "") entry.masked = masked;
      set({ configs: { ...get().configs, [provider]: entry } });
    },

    markKeyDeleted(provider) {
      const current = get().configs[provider];
      if (current === undefined) return;
      const entry: ByokProviderConfig = { ...current, hasKey: false };
      delete entry.masked;
      set({
        configs: { ...get().configs, [provider]: entry },
        modelHealth: withoutProviderHealth(get().modelHealth, provider),
      });
    },

    setModelHealth(provider, model, { status, statusCode, message, lastChecked }) {
      const entry: ModelHealthEntry = {
        status,
        ...(statusCode !== undefined && { statusCode }),
        ...(message !== undefined && { message }),
        lastChecked: lastChecked ?? Date.now(),
      };
      set({ modelHealth: { ...get().modelHealth, [modelHealthKey(provider, model)]: entry } });
    },

    clearModelHealth(provider, model) {
      const health = get().modelHealth;
      if (model === undefined) {
        set({ modelHealth: withoutProviderHealth(health, provider) });
        return;
      }
      const removed = modelHealthKey(provider, model);
      set({
        modelHealth: Object.fromEntries(Object.entries(health).filter(([key]) => key !== removed)),
      });
    },

    resetRemoteState() {
      const configs: ByokConfigs = {};
      for (const [provider, config] of Object.entries(get().configs) as [
        ByokProvider,
        ByokProviderConfig,
      ][]) {
        configs[provider] = localPart(config);
      }
      set({ hydrated: false, usageMode: "SAAS", configs, modelHealth: {} });
    },
  };
});

registerRuntimeReset("byokRemote", () => useByokStore.getState().resetRemoteState());
