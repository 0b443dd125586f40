// The BYOK settings kept on this machine between runs: the active provider and, per provider,
// its base URL, chosen model and discovered models. Nothing secret is ever written: no key, no
// masked preview, no custom header (headers often carry credentials and live in memory only),
// no key flag, usage mode or health result.
import { isKnownByokProvider, type ByokProvider } from "@quorvantel/shared";
import { isObject } from "../lib/json";

export const BYOK_LOCAL_ENTRY_KEY = "quorvantel.desktop.byok.v1";
export const MAX_DISCOVERED_MODELS = 200;

/** The per-provider settings that may be written. */
export interface ByokLocalSettings {
  baseUrl?: string;
  model?: string;
  discoveredModels?: string[];
}

export interface ByokLocalEntry {
  activeProvider: ByokProvider | null;
  configs: Partial<Record<ByokProvider, ByokLocalSettings>>;
}

const EMPTY: ByokLocalEntry = { activeProvider: null, configs: {} };

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    // Some hosts refuse access to local storage altogether.
    return null;
  }
}

function nonBlank(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

/** Trimmed texts, blanks and repeats dropped (first kept), at most MAX_DISCOVERED_MODELS. */
export function cleanModelList(value: readonly unknown[]): string[] {
  const seen = new Set<string>();
  for (const item of value) {
    const id = nonBlank(item);
    if (id !== undefined) seen.add(id);
    if (seen.size === MAX_DISCOVERED_MODELS) break;
  }
  return [...seen];
}

function readSettings(value: Record<string, unknown>): ByokLocalSettings {
  const baseUrl = nonBlank(value.baseUrl);
  const model = nonBlank(value.model);
  return {
    ...(baseUrl !== undefined && { baseUrl }),
    ...(model !== undefined && { model }),
    ...(Array.isArray(value.discoveredModels) && {
      discoveredModels: cleanModelList(value.discoveredModels),
    }),
  };
}

/** The entry as stored; an absent, unreadable or foreign entry reads as empty. */
export function loadByokLocalEntry(): ByokLocalEntry {
  let parsed: unknown;
  try {
    const text = storage()?.getItem(BYOK_LOCAL_ENTRY_KEY);
    if (text === null || text === undefined) return EMPTY;
    parsed = JSON.parse(text);
  } catch {
    // Unreadable or not JSON: nothing remembered.
    return EMPTY;
  }
  if (!isObject(parsed)) return EMPTY;
  const configs: ByokLocalEntry["configs"] = {};
  if (isObject(parsed.configs)) {
    for (const [provider, value] of Object.entries(parsed.configs)) {
      if (isKnownByokProvider(provider) && isObject(value)) configs[provider] = readSettings(value);
    }
  }
  return {
    activeProvider: isKnownByokProvider(parsed.activeProvider) ? parsed.activeProvider : null,
    configs,
  };
}

function writableSettings(settings: ByokLocalSettings): ByokLocalSettings | null {
  const written: ByokLocalSettings = {
    ...(settings.baseUrl !== undefined && settings.baseUrl !== "" && { baseUrl: settings.baseUrl }),
    ...(settings.model !== undefined && settings.model !== "" && { model: settings.model }),
    ...(settings.discoveredModels !== undefined &&
      settings.discoveredModels.length > 0 && { discoveredModels: [...settings.discoveredModels] }),
  };
  return Object.keys(written).length > 0 ? written : null;
}

/** Writes the whole entry, naming only the allowed fields; storage failures are ignored. */
export function writeByokLocalEntry(
  activeProvider: ByokProvider | null,
  configs: Partial<Record<ByokProvider, ByokLocalSettings>>,
): void {
  const written: ByokLocalEntry["configs"] = {};
  for (const [provider, settings] of Object.entries(configs) as [
    ByokProvider,
    ByokLocalSettings,
  ][]) {
    const kept = writableSettings(settings);
    if (kept !== null) written[provider] = kept;
  }
  try {
    storage()?.setItem(BYOK_LOCAL_ENTRY_KEY, JSON.stringify({ activeProvider, configs: written }));
  } catch {
    // A full or refused storage loses only the convenience of remembered settings.
  }
}
