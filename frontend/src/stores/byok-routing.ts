// The routing signal an outgoing chat, plan or agent request carries in BYOK mode: which of the
// user's own providers (and model, address, headers) the gateway should use. It never holds a
// key; the gateway looks the key up itself.
import {
  isKnownByokProvider,
  type ByokProvider,
  type ByokRouting,
  type ByokSignal,
  type ByokSnapshot,
} from "@quorvantel/shared";
import { useByokStore, type ByokConfigs, type ByokProviderConfig } from "./byok-store";

function present(value: string | undefined): string | undefined {
  return value !== undefined && value.trim() !== "" ? value.trim() : undefined;
}

/** The store's state as the builder reads it; the picker's provider stands in for none active. */
export function byokSnapshot(
  state: {
    usageMode: ByokSnapshot["usageMode"];
    activeProvider: ByokProvider | null;
    configs: ByokConfigs;
  },
  globalProvider: string | null | undefined,
): ByokSnapshot {
  const snapshot: ByokSnapshot = {
    usageMode: state.usageMode,
    activeProvider:
      state.activeProvider ?? (isKnownByokProvider(globalProvider) ? globalProvider : null),
    hasKeyByProvider: {},
    modelByProvider: {},
    baseUrlByProvider: {},
    customHeadersByProvider: {},
  };
  for (const [provider, config] of Object.entries(state.configs) as [
    ByokProvider,
    ByokProviderConfig,
  ][]) {
    snapshot.hasKeyByProvider[provider] = config.hasKey;
    if (config.model !== undefined) snapshot.modelByProvider[provider] = config.model;
    if (config.baseUrl !== undefined) snapshot.baseUrlByProvider[provider] = config.baseUrl;
    if (config.customHeaders !== undefined) {
      snapshot.customHeadersByProvider[provider] = config.customHeaders;
    }
  }
  return snapshot;
}

/**
 * The signal for a snapshot, or null when the request goes out as a managed one. The picker's
 * model is carried only for the picker's own provider.
 */
export function byokSignalOf(
  snapshot: ByokSnapshot,
  globalProvider: string | null | undefined,
  globalModel: string | null | undefined,
): ByokSignal | null {
  const provider = snapshot.activeProvider;
  if (snapshot.usageMode !== "BYOK" || provider === null) return null;
  if (snapshot.hasKeyByProvider[provider] !== true) return null;
  const pickerModel =
    isKnownByokProvider(globalProvider) && globalProvider === provider
      ? present(globalModel ?? undefined)
      : undefined;
  const model = present(snapshot.modelByProvider[provider]) ?? pickerModel;
  const baseUrl = present(snapshot.baseUrlByProvider[provider]);
  const headers = snapshot.customHeadersByProvider[provider];
  return {
    enabled: true,
    provider,
    ...(model !== undefined && { model }),
    ...(baseUrl !== undefined && { baseUrl }),
    ...(headers !== undefined &&
      Object.keys(headers).length > 0 && { customHeaders: { ...headers } }),
  };
}

/** The signal for the store's current state and the managed picker's selection. */
export function buildByokRoutingSignal(
  globalProvider: string | null | undefined,
  globalModel: string | null | undefined,
): ByokSignal | null {
  return byokSignalOf(
    byokSnapshot(useByokStore.getState(), globalProvider),
    globalProvider,
    globalModel,
  );
}

/** What an outgoing request adds in BYOK mode, or null for a managed request. */
export function buildByokRouting(
  globalProvider: string | null | undefined,
  globalModel: string | null | undefined,
): ByokRouting | null {
  const byok = buildByokRoutingSignal(globalProvider, globalModel);
  return byok === null ? null : { usageMode: "BYOK", byok };
}
