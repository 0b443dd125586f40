import { beforeEach, describe, expect, it } from "vitest";
import type { ProviderInfo } from "../lib/api/api-models";
import { resetAuthScopedDesktopState } from "./runtime-reset";
import { resolveProviderSelection, useProviderStore, type ProviderChoice } from "./provider-store";

function provider(
  id: string,
  models: string[],
  { enabled = true, defaultModel = models[0] ?? "" } = {},
): ProviderInfo {
  return {
    provider: id,
    displayName: id.toUpperCase(),
    isEnabled: enabled,
    defaultModel,
    models: models.map((value) => ({ value, label: value })),
  };
}

const CATALOGUE = [
  provider("empty", [], { enabled: true }),
  provider("off", ["off-1", "off-2"], { enabled: false, defaultModel: "off-2" }),
  provider("openai", ["gpt-a", "gpt-b"], { defaultModel: "gpt-b" }),
  provider("nodefault", ["nd-1", "nd-2"], { defaultModel: "gone" }),
];

const CASES: {
  name: string;
  providers?: ProviderInfo[];
  preferred: ProviderChoice;
  want: ProviderChoice;
}[] = [
  {
    name: "a disabled provider with models is still chosen when preferred",
    preferred: { provider: "off", model: "off-1" },
    want: { provider: "off", model: "off-1" },
  },
  {
    name: "a preferred provider without models falls back to the first enabled one",
    preferred: { provider: "empty", model: null },
    want: { provider: "openai", model: "gpt-b" },
  },
  {
    name: "an unknown provider falls back to the first enabled one",
    preferred: { provider: "nobody", model: "gpt-a" },
    want: { provider: "openai", model: "gpt-a" },
  },
  {
    name: "a missing model gives the provider's default",
    preferred: { provider: "off", model: "gone" },
    want: { provider: "off", model: "off-2" },
  },
  {
    name: "a missing model and a missing default give the first model",
    preferred: { provider: "nodefault", model: "gone" },
    want: { provider: "nodefault", model: "nd-1" },
  },
  {
    name: "no preference gives the first enabled provider's default",
    preferred: { provider: null, model: null },
    want: { provider: "openai", model: "gpt-b" },
  },
  {
    name: "with no enabled provider the first with models is the fall-back",
    providers: [provider("empty", []), provider("off", ["off-1"], { enabled: false })],
    preferred: { provider: null, model: null },
    want: { provider: "off", model: "off-1" },
  },
  {
    name: "no provider with models selects nothing",
    providers: [provider("empty", [])],
    preferred: { provider: "empty", model: "x" },
    want: { provider: null, model: null },
  },
];

beforeEach(() => useProviderStore.getState().reset());

describe("resolveProviderSelection", () => {
  it.each(CASES)("$name", ({ providers = CATALOGUE, preferred, want }) => {
    expect(resolveProviderSelection(providers, preferred)).toEqual(want);
  });
});

describe("useProviderStore", () => {
  it("hydrates from the preference and ends loading, switching and the error", () => {
    useProviderStore.setState({ loading: true, switching: true, error: "old" });
    useProviderStore.getState().hydrate(CATALOGUE, { provider: "off", model: "gone" });
    expect(useProviderStore.getState()).toMatchObject({
      hydrated: true,
      loading: false,
      switching: false,
      error: null,
      selectedProvider: "off",
      selectedModel: "off-2",
    });
  });

  it("selects only providers with models and models the selected provider lists", () => {
    const store = useProviderStore.getState();
    store.hydrate(CATALOGUE, { provider: "openai", model: "gpt-a" });
    store.selectProvider("empty");
    store.selectModel("off-1");
    expect(useProviderStore.getState()).toMatchObject({
      selectedProvider: "openai",
      selectedModel: "gpt-a",
    });
    store.selectProvider("off");
    store.selectModel("off-1");
    expect(useProviderStore.getState()).toMatchObject({
      selectedProvider: "off",
      selectedModel: "off-1",
    });
  });

  it("resolves a remote selection and clears the error", () => {
    const store = useProviderStore.getState();
    store.hydrate(CATALOGUE, { provider: null, model: null });
    store.setError("Failed to switch model");
    store.applyRemoteSelection("nodefault", "nd-2");
    expect(useProviderStore.getState()).toMatchObject({
      selectedProvider: "nodefault",
      selectedModel: "nd-2",
      error: null,
    });
  });

  it("is dropped with the signed-in user", () => {
    useProviderStore.getState().hydrate(CATALOGUE, { provider: "openai", model: "gpt-a" });
    expect(useProviderStore.getState()).toMatchObject({ hydrated: true, selectedModel: "gpt-a" });
    resetAuthScopedDesktopState();
    expect(useProviderStore.getState()).toMatchObject({ hydrated: false, providers: [] });
  });
});
