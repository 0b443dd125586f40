// Providers for tests: the picker's OpenAI with two models and Anthropic with one, and the
// gateway catalogue's entries they come from.
import type { ProviderInfo } from "./api-models";
import type { CatalogModelEntry, CatalogProviderEntry } from "./native-commands";

export const OPENAI: ProviderInfo = {
  provider: "openai",
  displayName: "OpenAI",
  isEnabled: true,
  defaultModel: "gpt",
  models: [
    { value: "gpt", label: "GPT" },
    { value: "gpt-mini", label: "GPT mini" },
  ],
};

export const ANTHROPIC: ProviderInfo = {
  provider: "anthropic",
  displayName: "Anthropic",
  isEnabled: true,
  defaultModel: "claude",
  models: [{ value: "claude", label: "Claude" }],
};

/** A catalogue entry the gateway enables for this client unless `fields` say otherwise. */
export function catalogueEntry(
  provider: string,
  displayName: string,
  models: CatalogModelEntry[],
  fields: Partial<CatalogProviderEntry> = {},
): CatalogProviderEntry {
  return {
    provider,
    displayName,
    globallyEnabled: true,
    userConfigured: false,
    clientSupported: true,
    models,
    ...fields,
  };
}
