import { afterEach, describe, expect, it, vi } from "vitest";
import { installNativeDouble, uninstallNativeDouble } from "../native/testing";
import { setDesktopShellForTests } from "../native/transport";
import {
  deleteChatConversation,
  fetchAIPreferences,
  fetchProviders,
  mapCatalogProviderToInfo,
  resolveSelection,
  type ProviderInfo,
} from "./api-models";
import { catalogueEntry } from "./provider-testing";

const GW = "https://gw.test";

const provider = (
  name: string,
  isEnabled: boolean,
  models: string[],
  defaultModel = "",
): ProviderInfo => ({
  provider: name,
  displayName: name,
  isEnabled,
  defaultModel,
  models: models.map((value) => ({ value, label: value })),
});

const CATALOG = {
  clientRole: "desktop_app",
  defaultProvider: "openai",
  defaultModel: "gpt-mini",
  providers: [
    catalogueEntry("openai", "OpenAI", [
      { id: "gpt", name: "GPT" },
      { id: "gpt-mini", name: "GPT mini", defaultForProvider: true, contextWindow: 9 },
    ]),
    catalogueEntry("anthropic", "Anthropic", [{ id: "claude", name: "Claude" }], {
      globallyEnabled: false,
      userConfigured: true,
      unavailableReason: "no_gateway_key",
    }),
  ],
};

/** Answers page requests by path; records the paths asked for. */
function stubGateway(answers: Record<string, { status?: number; body?: unknown }>): string[] {
  const asked: string[] = [];
  vi.stubGlobal("fetch", (url: string) => {
    const path = url.slice(GW.length);
    asked.push(path);
    const answer = answers[path] ?? { status: 404 };
    const text = answer.body === undefined ? null : JSON.stringify(answer.body);
    return Promise.resolve(new Response(text, { status: answer.status ?? 200 }));
  });
  return asked;
}

afterEach(() => {
  vi.unstubAllGlobals();
  setDesktopShellForTests(false);
  uninstallNativeDouble();
});

describe("model selection", () => {
  it.each([
    ["a usable preferred pair", "b", "b1", { provider: "b", model: "b1" }],
    [
      "a disabled preferred provider gives the first usable",
      "c",
      "c1",
      { provider: "b", model: "b2" },
    ],
    ["an unknown model gives the default model", "b", "zz", { provider: "b", model: "b2" }],
    [
      "a default model the provider lacks gives its first",
      "d",
      null,
      { provider: "d", model: "d1" },
    ],
    ["nothing preferred gives the first usable", null, null, { provider: "b", model: "b2" }],
  ] as const)("%s", (_name, preferredProvider, preferredModel, expected) => {
    const providers = [
      provider("a", true, []),
      provider("b", true, ["b1", "b2"], "b2"),
      provider("c", false, ["c1"]),
      provider("d", true, ["d1"], "gone"),
    ];
    expect(resolveSelection(providers, preferredProvider, preferredModel)).toEqual(expected);
  });

  it("with no usable provider picks the first that has models; with none at all, nothing", () => {
    expect(resolveSelection([provider("x", false, []), provider("y", false, ["y1"])])).toEqual({
      provider: "y",
      model: "y1",
    });
    expect(resolveSelection([])).toEqual({ provider: null, model: null });
  });

  it("maps a catalogue entry: a provider without the gateway's key is listed but not enabled", () => {
    expect(CATALOG.providers.map(mapCatalogProviderToInfo)).toEqual([
      {
        provider: "openai",
        displayName: "OpenAI",
        isEnabled: true,
        defaultModel: "gpt-mini",
        models: [
          { value: "gpt", label: "GPT" },
          { value: "gpt-mini", label: "GPT mini" },
        ],
        globallyEnabled: true,
        userConfigured: false,
      },
      {
        provider: "anthropic",
        displayName: "Anthropic",
        isEnabled: false,
        defaultModel: "claude",
        models: [{ value: "claude", label: "Claude" }],
        globallyEnabled: false,
        userConfigured: true,
        unavailableReason: "no_gateway_key",
      },
    ]);
  });
});

describe("fetchProviders as a page", () => {
  it("a BYOK user starts from the catalogue's defaults, not the stored preferences", async () => {
    stubGateway({
      "/api/models/catalog?clientRole=desktop_app": { body: CATALOG },
      "/api/user/preferences/ai": {
        body: { success: true, data: { aiProvider: "openai", aiModel: "gpt", usageMode: "BYOK" } },
      },
    });
    expect(await fetchProviders(GW, "t")).toMatchObject({
      selectedProvider: "openai",
      selectedModel: "gpt-mini",
      source: "catalog",
    });
  });

  it("falls back to the older provider list when the catalogue fails", async () => {
    const asked = stubGateway({
      "/api/models/catalog?clientRole=desktop_app": { status: 500, body: { message: "down" } },
      "/api/user/preferences/ai": { status: 500 },
      "/api/models/providers": { body: { providers: [provider("p", true, ["p1"])] } },
    });
    expect(await fetchProviders(GW, "t")).toMatchObject({
      selectedProvider: "p",
      selectedModel: "p1",
      source: "legacy",
    });
    expect(asked).toContain("/api/models/providers");
  });

  it("deletes a conversation by one percent-encoded path segment, whatever the 2xx body", async () => {
    const asked = stubGateway({ "/api/chat/conversations/a%2Fb%20c": { status: 204 } });
    await deleteChatConversation(GW, "t", "a/b c");
    expect(asked).toEqual(["/api/chat/conversations/a%2Fb%20c"]);
  });
});

describe("inside the desktop shell", () => {
  it("drops a usage mode other than SAAS and BYOK", async () => {
    const double = installNativeDouble();
    setDesktopShellForTests(true);
    double.handle("ai_preferences", () => ({ aiProvider: "p", usageMode: "FREE" }));
    expect(await fetchAIPreferences(GW, "t")).toEqual({ aiProvider: "p" });
  });
});
