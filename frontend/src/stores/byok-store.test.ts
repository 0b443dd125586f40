import { beforeEach, describe, expect, it, vi } from "vitest";
import { BYOK_LOCAL_ENTRY_KEY, loadByokLocalEntry } from "./byok-local-entry";
import { isModelHealthFresh, MODEL_HEALTH_TTL_MS, useByokStore } from "./byok-store";
import { resetAuthScopedDesktopState } from "./runtime-reset";

type Store = ReturnType<typeof useByokStore.getState>;

const SECRET = "sk-test-SECRET-0123456789";

const stored = (): unknown => JSON.parse(localStorage.getItem(BYOK_LOCAL_ENTRY_KEY) ?? "null");
const seed = (value: unknown) =>
  localStorage.setItem(
    BYOK_LOCAL_ENTRY_KEY,
    typeof value === "string" ? value : JSON.stringify(value),
  );

function resetStore(): void {
  useByokStore.setState({
    hydrated: false,
    usageMode: "SAAS",
    activeProvider: null,
    configs: {},
    modelHealth: {},
  });
}

beforeEach(() => {
  localStorage.clear();
  resetStore();
});

describe("loading the local entry", () => {
  const manyModels = [
    ...Array.from({ length: 240 }, (_, i) => ` model-${String(i % 230)} `),
    "",
    "   ",
    7,
    ...Array.from({ length: 10 }, (_, i) => `extra-${String(i)}`),
  ];

  it.each<[string, unknown, ReturnType<typeof loadByokLocalEntry>]>([
    ["no entry", undefined, { activeProvider: null, configs: {} }],
    ["unreadable JSON", "{not json", { activeProvider: null, configs: {} }],
    ["a list", [1, 2], { activeProvider: null, configs: {} }],
    [
      "an unknown active provider",
      { activeProvider: "foo" },
      { activeProvider: null, configs: {} },
    ],
    [
      "unknown ids, non-objects and blank texts",
      {
        activeProvider: "groq",
        configs: {
          foo: { model: "x" },
          OpenAI: { model: "x" },
          openai: "gpt",
          groq: { baseUrl: "  https://api.groq.com/openai/v1 ", model: "   ", extra: 1 },
        },
      },
      {
        activeProvider: "groq",
        configs: { groq: { baseUrl: "https://api.groq.com/openai/v1" } },
      },
    ],
    [
      "an older entry's secrets and headers",
      {
        activeProvider: "openai",
        configs: {
          openai: {
            model: "gpt-5.5",
            apiKey: SECRET,
            masked: "sk-...6789",
            hasKey: true,
            customHeaders: { Authorization: `Bearer ${SECRET}` },
          },
        },
      },
      { activeProvider: "openai", configs: { openai: { model: "gpt-5.5" } } },
    ],
  ])("%s", (_, entry, expected) => {
    if (entry !== undefined) seed(entry);
    expect(loadByokLocalEntry()).toEqual(expected);
  });

  it("keeps at most 200 unique, trimmed discovered models, in first-seen order", () => {
    seed({ configs: { together: { discoveredModels: manyModels } } });
    const models = loadByokLocalEntry().configs.together?.discoveredModels ?? [];
    expect(models).toHaveLength(200);
    expect(new Set(models).size).toBe(200);
    expect(models[0]).toBe("model-0");
    expect(models[199]).toBe("model-199");
  });

  it("starts the store from the entry, unhydrated, managed, with no key flags", async () => {
    seed({ activeProvider: "mistral", configs: { mistral: { model: "mistral-large-latest" } } });
    vi.resetModules();
    const fresh = await import("./byok-store");
    const state = fresh.useByokStore.getState();
    expect(state.hydrated).toBe(false);
    expect(state.usageMode).toBe("SAAS");
    expect(state.activeProvider).toBe("mistral");
    expect(state.configs).toEqual({ mistral: { model: "mistral-large-latest", hasKey: false } });
  });
});

describe("writing the local entry", () => {
  it("writes only base URLs, models and discovered models, never keys, previews or headers", () => {
    const store = useByokStore.getState();
    store.setActiveProvider("openrouter");
    store.setProviderConfig("openrouter", {
      baseUrl: "https://openrouter.ai/api/v1",
      model: "openai/gpt-4o",
      customHeaders: { "X-Api-Key": SECRET },
      // A stray member from a careless caller never enters the store.
      ...({ apiKey: SECRET } as object),
    });
    store.setProviderConfig("groq", { model: "", baseUrl: "", discoveredModels: [] });
    store.markKeyStored("openrouter", "sk-or-...6789");
    store.setUsageMode("BYOK");
    store.setModelHealth("openrouter", "openai/gpt-4o", { status: "healthy" });
    store.setProviderConfig("openrouter", { discoveredModels: ["a", "b"] });

    expect(stored()).toEqual({
      activeProvider: "openrouter",
      configs: {
        openrouter: {
          baseUrl: "https://openrouter.ai/api/v1",
          model: "openai/gpt-4o",
          discoveredModels: ["a", "b"],
        },
      },
    });
    expect(localStorage.getItem(BYOK_LOCAL_ENTRY_KEY)).not.toContain("sk-");
    expect(useByokStore.getState().configs.openrouter).not.toHaveProperty("apiKey");
    expect(useByokStore.getState().configs.openrouter?.customHeaders).toEqual({
      "X-Api-Key": SECRET,
    });
  });

  it("drops an older entry's headers at the next write", () => {
    seed({ configs: { groq: { model: "llama3-70b-8192", customHeaders: { A: "b" } } } });
    vi.resetModules();
    return import("./byok-store").then((fresh) => {
      fresh.useByokStore.getState().setActiveProvider("groq");
      expect(stored()).toEqual({
        activeProvider: "groq",
        configs: { groq: { model: "llama3-70b-8192" } },
      });
    });
  });

  it("ignores a storage that refuses writes", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(() => useByokStore.getState().setActiveProvider("groq")).not.toThrow();
    expect(useByokStore.getState().activeProvider).toBe("groq");
    setItem.mockRestore();
  });
});

describe("hydrate", () => {
  it.each<{
    name: string;
    before: Partial<Pick<Store, "activeProvider" | "configs">>;
    args: Parameters<Store["hydrate"]>;
    active: string | null;
    keys: Record<string, boolean>;
    models?: Record<string, string | undefined>;
  }>([
    {
      name: "marks reported providers, drops unknown ids, clears unreported ones",
      before: { configs: { groq: { hasKey: true, model: "m" } } },
      args: ["BYOK", ["openai", "foo"]],
      active: "openai",
      keys: { openai: true, groq: false },
      models: { groq: "m" },
    },
    {
      name: "keeps the current active provider when none is given",
      before: { activeProvider: "groq", configs: {} },
      args: ["SAAS", ["openai"]],
      active: "groq",
      keys: { openai: true },
    },
    {
      name: "stores the given model for the given active provider",
      before: { activeProvider: "groq", configs: { openai: { hasKey: false, model: "old" } } },
      args: ["BYOK", ["openai"], "openai", "gpt-5.5"],
      active: "openai",
      keys: { openai: true },
      models: { openai: "gpt-5.5" },
    },
    {
      name: "no active provider without any",
      before: {},
      args: ["SAAS", []],
      active: null,
      keys: {},
    },
  ])("$name", ({ before, args, active, keys, models = {} }) => {
    useByokStore.setState(before);
    useByokStore.getState().hydrate(...args);
    const state = useByokStore.getState();
    expect(state.hydrated).toBe(true);
    expect(state.usageMode).toBe(args[0]);
    expect(state.activeProvider).toBe(active);
    expect(
      Object.fromEntries(Object.entries(state.configs).map(([id, config]) => [id, config.hasKey])),
    ).toEqual(keys);
    for (const [provider, model] of Object.entries(models)) {
      expect(state.configs[provider as "openai"]?.model).toBe(model);
    }
    expect((stored() as { activeProvider: unknown }).activeProvider).toBe(active);
  });
});

describe("key flags and model health", () => {
  it("deleting a key removes that provider's preview and health, not others'", () => {
    const store = useByokStore.getState();
    store.markKeyStored("openai", "sk-...1234");
    store.markKeyStored("groq", "");
    store.setModelHealth("openai", "gpt-5.5", { status: "healthy", lastChecked: 1 });
    store.setModelHealth("openai", "gpt-5.4", { status: "rejected", statusCode: 401 });
    store.setModelHealth("groq", "gemma2-9b-it", { status: "rate_limited", message: "slow down" });
    store.markKeyDeleted("openai");
    store.markKeyDeleted("mistral");
    const state = useByokStore.getState();
    expect(state.configs.openai).toEqual({ hasKey: false });
    expect(state.configs.groq).toEqual({ hasKey: true });
    expect(state.configs.mistral).toBeUndefined();
    expect(Object.keys(state.modelHealth)).toEqual(["groq:gemma2-9b-it"]);
    expect(state.modelHealth["groq:gemma2-9b-it"]).toMatchObject({
      status: "rate_limited",
      message: "slow down",
    });
    expect(state.modelHealth["groq:gemma2-9b-it"]).not.toHaveProperty("statusCode");
  });

  it("clears one health entry or all of a provider", () => {
    const store = useByokStore.getState();
    for (const model of ["a", "b"]) store.setModelHealth("openai", model, { status: "healthy" });
    store.setModelHealth("openai-compatible", "a", { status: "healthy" });
    store.clearModelHealth("openai", "a");
    expect(Object.keys(useByokStore.getState().modelHealth)).toEqual([
      "openai:b",
      "openai-compatible:a",
    ]);
    store.clearModelHealth("openai");
    expect(Object.keys(useByokStore.getState().modelHealth)).toEqual(["openai-compatible:a"]);
  });

  it.each([
    [0, true],
    [MODEL_HEALTH_TTL_MS - 1, true],
    [MODEL_HEALTH_TTL_MS, false],
  ])("a health entry %i ms old is fresh: %s", (age, fresh) => {
    expect(isModelHealthFresh({ status: "healthy", lastChecked: 1_000 }, 1_000 + age)).toBe(fresh);
  });

  it("a missing health entry is never fresh", () => {
    expect(isModelHealthFresh(undefined)).toBe(false);
  });
});

describe("resetRemoteState", () => {
  it("drops the account's side on an auth-scoped reset and keeps the local settings", () => {
    const store = useByokStore.getState();
    store.hydrate("BYOK", ["openai"], "openai", "gpt-5.5");
    store.markKeyStored("openai", "sk-...1234");
    store.setProviderConfig("openai", { customHeaders: { "X-Org": "acme" } });
    store.setModelHealth("openai", "gpt-5.5", { status: "healthy" });
    const before = localStorage.getItem(BYOK_LOCAL_ENTRY_KEY);
    resetAuthScopedDesktopState();
    const state = useByokStore.getState();
    expect(state.hydrated).toBe(false);
    expect(state.usageMode).toBe("SAAS");
    expect(state.activeProvider).toBe("openai");
    expect(state.configs.openai).toEqual({ hasKey: false, model: "gpt-5.5" });
    expect(state.modelHealth).toEqual({});
    expect(localStorage.getItem(BYOK_LOCAL_ENTRY_KEY)).toBe(before);
  });
});
