import { describe, expect, it } from "vitest";
import {
  getModelRegistry,
  ModelRegistry,
  modelRegistry,
  resetModelRegistry,
} from "./model-registry";
import type { ModelCapability } from "./model-types";

const registry = new ModelRegistry();
const ids = (models: { id: string }[]) => models.map((model) => model.id);

describe("model catalogue", () => {
  it("registers 49 models and 14 families, provider by provider, in order", () => {
    expect(registry.getAllModels()).toHaveLength(49);
    expect(registry.getAllFamilies().map((family) => family.id)).toEqual([
      "gpt-5.5",
      "gpt-5.4",
      "gpt-5.2",
      "gpt-5",
      "gpt-4o",
      "o-series",
      "claude-4.7",
      "claude-4.6",
      "claude-4.5",
      "claude-4",
      "claude-3.5",
      "gemini-3.5",
      "gemini-3",
      "gemini-2.5",
    ]);
    expect(ids(registry.getModelsByProvider("openai"))).toHaveLength(32);
    expect(ids(registry.getModelsByProvider("anthropic"))).toEqual([
      "claude-opus-4-7",
      "claude-opus-4-6",
      "claude-sonnet-4-6",
      "claude-haiku-4-5-20251001",
      "claude-sonnet-4-5-20250929",
      "claude-opus-4-5-20251101",
      "claude-sonnet-4-20250514",
      "claude-opus-4-20250514",
      "claude-3-5-sonnet-20241022",
    ]);
    expect(ids(registry.getModelsByProvider("google"))).toHaveLength(8);
    expect(registry.getModelsByProvider("mistral")).toEqual([]);
  });

  it("counts 16 active models: 4 OpenAI, 4 Anthropic and all 8 Google", () => {
    const active = registry.getActiveModels();
    expect(active).toHaveLength(16);
    const perProvider = (provider: string) => active.filter((m) => m.provider === provider).length;
    expect([perProvider("openai"), perProvider("anthropic"), perProvider("google")]).toEqual([
      4, 4, 8,
    ]);
    expect(registry.getDeprecatedModels()).toHaveLength(33);
  });

  it.each<[string, ModelCapability, boolean]>([
    ["gpt-4o-mini-tts", "toolCalling", false],
    ["gpt-4o-mini-tts", "audio", true],
    ["gpt-4o-mini-tts", "textGeneration", false],
    ["gpt-4o-transcribe", "toolCalling", false],
    ["gpt-4o-transcribe", "structuredOutput", true],
    ["gpt-3.5-turbo", "toolCalling", true],
    ["gpt-3.5-turbo", "agentMode", false],
    ["gemini-3.1-flash-lite", "agentMode", false],
    ["gemini-2.5-flash", "reasoning", true],
    ["gemini-3.5-flash", "fileSearch", true],
    ["gpt-4", "vision", false],
    ["gpt-4o", "audio", true],
    ["gpt-4o", "reasoning", false],
    ["o3-deep-research", "webSearch", true],
    ["gpt-realtime", "realtime", true],
    ["claude-haiku-4-5-20251001", "reasoning", false],
    ["claude-opus-4-7", "codeInterpreter", true],
    ["gemini-2.5-pro", "fileSearch", false],
    ["no-such-model", "textGeneration", false],
  ])("%s has %s: %s", (id, capability, expected) => {
    expect(registry.hasCapability(id, capability)).toBe(expected);
  });

  it("keeps the telling rows as stored", () => {
    const realtime = registry.getModelOrThrow("gpt-realtime");
    expect([realtime.apiType, realtime.apiModelId, realtime.limits.contextWindow]).toEqual([
      "realtime",
      "gpt-4o-realtime-preview",
      128_000,
    ]);
    const flash = registry.getModelOrThrow("gemini-3.5-flash");
    expect(flash.pricing).toEqual({
      standard: { input: 1.5, output: 9.0, cachedInput: 0.15 },
      batch: { input: 0.75, output: 4.5, cachedInput: 0.075 },
      flex: { input: 0.75, output: 4.5, cachedInput: 0.08 },
      priority: { input: 2.7, output: 16.2, cachedInput: 0.27 },
    });
    const tools = registry.getModelOrThrow("gemini-3.1-pro-preview-customtools");
    const pro = registry.getModelOrThrow("gemini-3.1-pro-preview");
    expect({
      ...tools,
      id: pro.id,
      name: pro.name,
      apiModelId: pro.apiModelId,
      metadata: pro.metadata,
    }).toEqual(pro);
    expect(registry.getReplacementModel("claude-sonnet-4-20250514")).toBe("claude-sonnet-4-6");
    expect(registry.getModelPricing("claude-opus-4-7")).toEqual({ input: 5, output: 25 });
  });

  it("answers small look-ups, with false or nothing for an unknown id", () => {
    expect(registry.isValidModel("gpt-5.5")).toBe(true);
    expect(registry.isValidModel("gpt-9")).toBe(false);
    expect(registry.isModelActive("gpt-5.5")).toBe(true);
    expect(registry.isModelActive("gemini-3.1-pro-preview")).toBe(false);
    expect(registry.getApiType("claude-sonnet-4-6")).toBe("messages");
    expect(registry.getApiType("gpt-9")).toBeUndefined();
    expect(registry.getModelPricing("gpt-9")).toBeUndefined();
    expect(() => registry.getModelOrThrow("gpt-9")).toThrow("Model not found: gpt-9");
    expect(ids(registry.getLatestFamilies())).toEqual([
      "gpt-5.5",
      "o-series",
      "claude-4.7",
      "claude-4.6",
      "gemini-3.5",
    ]);
    expect(registry.getEnabledProviders().map((p) => p.provider)).toEqual([
      "openai",
      "anthropic",
      "google",
    ]);
  });

  it.each([
    ["claude-sonnet-4-6", 1_000_000, 500_000, 10.5],
    ["gpt-5.5", 2_000_000, 0, 10],
    ["unknown-model", 1_000_000, 1_000_000, 0],
  ])("cost of %s for %i in and %i out is %d", (id, input, output, cost) => {
    expect(registry.calculateCost(id, input, output)).toBeCloseTo(cost, 10);
  });

  it("details a model with its family and provider, or fails when a record is missing", () => {
    const details = registry.getModelDetailsResponse("claude-opus-4-7");
    expect([details.family.id, details.provider.provider]).toEqual(["claude-4.7", "anthropic"]);
    expect(() => registry.getModelDetailsResponse("gpt-4.1")).toThrow(
      "Invalid model configuration for gpt-4.1",
    );
    expect(() => registry.getModelDetailsResponse("nope")).toThrow("Model not found: nope");
  });

  it("lists a provider's picker entries by category, without deprecated ones", () => {
    expect(registry.getFrontendModelList("openai")).toEqual([
      { value: "gpt-5.5", label: "GPT-5.5", category: "flagship" },
      { value: "gpt-5.4", label: "GPT-5.4", category: "flagship" },
      { value: "gpt-5.2", label: "GPT-5.2", category: "flagship" },
      { value: "gpt-4o-mini", label: "GPT-4o Mini", category: "fast" },
    ]);
    expect(registry.getFrontendModelList("anthropic").map((entry) => entry.value)).toEqual([
      "claude-sonnet-4-6",
      "claude-opus-4-7",
      "claude-opus-4-6",
      "claude-haiku-4-5-20251001",
    ]);
  });

  it("searches ids, names, descriptions and tags case-insensitively", () => {
    expect(ids(registry.searchModels("HAIKU"))).toEqual(["claude-haiku-4-5-20251001"]);
    expect(ids(registry.searchModels("transcription"))).toEqual(["gpt-4o-transcribe"]);
  });

  it("keeps one registry per page until it is reset", () => {
    const first = getModelRegistry();
    expect(modelRegistry.get()).toBe(first);
    resetModelRegistry();
    expect(getModelRegistry()).not.toBe(first);
  });
});

describe("selectModel", () => {
  it("picks the earlier of two equal scores and lists the next three", () => {
    const result = registry.selectModel({ provider: "google" });
    expect(result.model.id).toBe("gemini-3.5-flash");
    expect(result.alternatives).toEqual([
      "gemini-2.5-pro",
      "gemini-3.1-pro-preview",
      "gemini-3.1-pro-preview-customtools",
    ]);
    expect(result.reason).toBe("Selected Gemini 3.5 Flash: Provider: google");
    expect(result.warnings).toBeUndefined();
  });

  it.each([
    [{}, "gpt-5.5", "Selected GPT-5.5: Best overall match"],
    // Every Gemini id holds "mini", so all of them get the speed bonus.
    [{ preferSpeed: true }, "gemini-3.5-flash", "Selected Gemini 3.5 Flash: Optimized for speed"],
    [
      { provider: "anthropic", preferQuality: true },
      "claude-sonnet-4-6",
      "Selected Claude Sonnet 4.6: Provider: anthropic, Optimized for quality",
    ],
    [
      { category: "fast" as const, preferCost: true },
      "gpt-4o-mini",
      "Selected GPT-4o Mini: Category: fast, Optimized for cost",
    ],
    [
      { requiredCapabilities: ["toolCalling"] as ModelCapability[], excludeProviders: ["openai"] },
      "claude-sonnet-4-6",
      "Selected Claude Sonnet 4.6: Best overall match",
    ],
    [
      { maxCostPerMToken: 2, providers: ["google"] },
      "gemini-3.1-flash-lite",
      "Selected Gemini 3.1 Flash Lite: Best overall match",
    ],
    [{ minContextWindow: 1_000_001, modelFamily: "gemini-2.5" }, "gemini-2.5-pro", undefined],
  ])("criteria %j choose %s", (criteria, id, reason) => {
    const result = registry.selectModel(criteria);
    expect(result.model.id).toBe(id);
    if (reason !== undefined) expect(result.reason).toBe(reason);
  });

  it("fails when nothing matches", () => {
    expect(() => registry.selectModel({ requiredFeatureFlags: ["x"] })).toThrow(
      "No models match the selection criteria",
    );
    expect(() => registry.selectModel({ provider: "openai", category: "coding" })).toThrow(
      "No models match the selection criteria",
    );
  });

  it("returns a requested model with its family and category neighbours and its warnings", () => {
    const sonnet4 = registry.selectModel({ modelId: "claude-sonnet-4-20250514" });
    expect(sonnet4.reason).toBe("Specific model requested");
    expect(sonnet4.alternatives).toEqual([]);
    expect(sonnet4.warnings).toEqual([
      "Claude Sonnet 4 is deprecated and will be removed on 2026-06-15",
      "Consider using claude-sonnet-4-6 instead",
    ]);
    const preview = registry.selectModel({ modelId: "gemini-3.1-pro-preview" });
    expect(preview.alternatives).toEqual([
      "gemini-3.1-pro-preview-customtools",
      "gemini-3-flash-preview",
      "gpt-5.5",
    ]);
    expect(preview.warnings).toEqual(["Gemini 3.1 Pro is in preview with limited availability"]);
    // An unknown id is ignored and the scoring decides.
    expect(registry.selectModel({ modelId: "gpt-9" }).model.id).toBe("gpt-5.5");
  });
});
