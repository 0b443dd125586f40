import { describe, expect, it } from "vitest";
import { getByokModelCapabilities, getByokToolCallingSupport } from "./byok-capabilities";
import {
  inferByokProviderId,
  inferByokSemanticProviderId,
  normalizeByokBaseUrl,
  normalizeByokModelId,
  resolveByokTransportProvider,
  type ByokInferenceInput,
} from "./byok-inference";
import { modelLookupToken } from "./byok-model-aliases";
import {
  getAllPresets,
  getByokPresets,
  getPresetById,
  getPresetIds,
  isKnownPreset,
} from "./openai-compatible-presets";

describe("presets", () => {
  it("hides development presets from production listings, never from BYOK", () => {
    expect(getPresetIds()).not.toContain("ollama");
    expect(getPresetIds("development")).toContain("ollama");
    expect(getAllPresets()).toHaveLength(7);
    expect(getByokPresets().map((preset) => preset.id)).toEqual([
      "deepseek",
      "groq",
      "together",
      "glm",
      "mistral",
      "openrouter",
      "fireworks",
      "ollama",
    ]);
    expect(isKnownPreset("Ollama")).toBe(false);
    expect(isKnownPreset("Ollama", "development")).toBe(true);
    expect(getPresetById("GROQ")?.name).toBe("Groq");
    expect(getPresetById("openai")).toBeUndefined();
  });
});

describe("model ids", () => {
  it.each([
    ["  Claude_Opus  4.7 ", "claude-opus-4.7"],
    ["gpt--5__mini", "gpt-5-mini"],
    ["A - B", "a-b"],
  ])("lookup token of %j is %s", (model, token) => {
    expect(modelLookupToken(model)).toBe(token);
  });

  it.each<[ByokInferenceInput, string]>([
    [{ provider: "anthropic", model: "Claude Opus 4.7" }, "claude-opus-4-7"],
    [{ model: "claude-haiku-4.5" }, "claude-haiku-4-5-20251001"],
    [{ provider: "glm", model: "GLM-4" }, "glm-4.6"],
    // The alias of the earlier registered entry wins over the entry of its own.
    [{ provider: "google", model: "gemini-3-flash-preview" }, "gemini-3.5-flash"],
    [{ model: "GPT Realtime" }, "gpt-4o-realtime-preview"],
    [{ model: "gemini-3.1-pro-tools" }, "gemini-3.1-pro-preview-customtools"],
    // The preset's own spelling of a known model.
    [
      { provider: "together", model: "qwen/qwen2.5-72b-instruct-turbo" },
      "Qwen/Qwen2.5-72B-Instruct-Turbo",
    ],
    [{ provider: "groq", model: " my-model " }, "my-model"],
    [{ model: "   " }, ""],
  ])("%j normalises to %j", (input, expected) => {
    expect(normalizeByokModelId(input)).toBe(expected);
  });
});

describe("provider inference", () => {
  it.each<[ByokInferenceInput, string]>([
    [{ provider: " OpenAI-Compatible " }, "openai-compatible"],
    [{ provider: "Mistral", apiKey: "sk-ant-x" }, "mistral"],
    [{ provider: "auto", apiKey: "sk-ant-api03-x" }, "anthropic"],
    [{ apiKey: "AIzaSyExample" }, "google"],
    [{ apiKey: "gsk_example" }, "groq"],
    [{ apiKey: "sk-or-v1-example" }, "openrouter"],
    // Three-character preset prefixes are too common to name a provider.
    [{ apiKey: "fw_example" }, "openai-compatible"],
    [{ apiKey: "sk-proj-example" }, "openai"],
    [{ apiKey: "sk-example" }, "openai"],
    [{ apiKey: "sk-example", model: "deepseek-chat" }, "deepseek"],
    [{ baseUrl: "https://my-anthropic-proxy.example/v1" }, "anthropic"],
    [{ baseUrl: "https://generativelanguage.googleapis.com/v1beta" }, "google"],
    [{ baseUrl: "https://api.openai.com" }, "openai"],
    [{ baseUrl: "https://api.groq.com" }, "groq"],
    [{ baseUrl: "https://eu.api.fireworks.ai/inference/v1" }, "fireworks"],
    [{ baseUrl: "http://localhost:11434" }, "ollama"],
    [{ baseUrl: "not a url with together in it" }, "together"],
    [
      { provider: "auto", baseUrl: "https://llm.example.test", model: "claude-sonnet-4-6" },
      "anthropic",
    ],
    // With a base URL, an OpenAI-looking key does not decide.
    [{ baseUrl: "https://llm.example.test", apiKey: "sk-x" }, "openai-compatible"],
    [{ model: "llama3.2" }, "ollama"],
    [{ model: "Gemini-2.5-pro" }, "google"],
    [{ model: "o3-mini" }, "openai"],
    [{ model: "glm-5" }, "glm"],
    [{ model: "open-mistral-nemo" }, "mistral"],
    [{ model: "sonar" }, "openai-compatible"],
    [{}, "openai-compatible"],
  ])("%j -> %s", (input, expected) => {
    expect(inferByokProviderId(input)).toBe(expected);
  });

  it.each<[ByokInferenceInput, string]>([
    [{}, ""],
    [{ provider: "openai-compatible", model: "deepseek-chat" }, "deepseek"],
    [{ provider: "openai-compatible", model: "my-model" }, "openai-compatible"],
    [{ provider: "perplexity", model: "sonar" }, "perplexity"],
  ])("semantic provider of %j is %j", (input, expected) => {
    expect(inferByokSemanticProviderId(input)).toBe(expected);
  });
});

describe("transport", () => {
  it.each<[ByokInferenceInput, string]>([
    [{}, ""],
    [{ provider: "groq" }, "openai-compatible"],
    [{ provider: "anthropic" }, "anthropic"],
    [{ provider: "anthropic", baseUrl: "https://api.anthropic.com" }, "anthropic"],
    [{ provider: "anthropic", baseUrl: "https://proxy.example/v1/messages" }, "anthropic"],
    [
      {
        provider: "anthropic",
        baseUrl: "https://proxy.example",
        customHeaders: { "Anthropic-Version": "2023-06-01" },
      },
      "anthropic",
    ],
    [{ provider: "anthropic", baseUrl: "https://proxy.example" }, "openai-compatible"],
    [{ provider: "google", baseUrl: "https://generativelanguage.googleapis.com" }, "google"],
    [
      { provider: "google", baseUrl: "https://proxy.example/models/x:streamGenerateContent" },
      "google",
    ],
    [{ provider: "google", baseUrl: "https://proxy.example/v1" }, "openai-compatible"],
    [{ provider: "openai", baseUrl: "https://api.openai.com" }, "openai"],
    [{ provider: "openai", baseUrl: "https://openai.proxy.example" }, "openai-compatible"],
    [{ provider: "openai-compatible", baseUrl: "https://x.example" }, "openai-compatible"],
  ])("%j speaks %j", (input, expected) => {
    expect(resolveByokTransportProvider(input)).toBe(expected);
  });
});

describe("normalizeByokBaseUrl", () => {
  it.each<[ByokInferenceInput, string]>([
    [{ provider: "groq", baseUrl: "https://api.groq.com" }, "https://api.groq.com/openai/v1"],
    [{ provider: "groq", baseUrl: "https://api.groq.com///" }, "https://api.groq.com/openai/v1"],
    [
      { provider: "openai-compatible", baseUrl: "https://llm.example.test/" },
      "https://llm.example.test/v1",
    ],
    [{ provider: "openai", baseUrl: "https://api.openai.com" }, "https://api.openai.com/v1"],
    [{ provider: "google", baseUrl: "https://proxy.example" }, "https://proxy.example/v1"],
    [{ provider: "anthropic", baseUrl: "https://api.anthropic.com/" }, "https://api.anthropic.com"],
    [{ apiKey: "sk-ant-x", baseUrl: "https://proxy.example" }, "https://proxy.example"],
    [
      { provider: "perplexity", baseUrl: "https://api.perplexity.ai" },
      "https://api.perplexity.ai/v1",
    ],
    [
      { provider: "groq", baseUrl: "https://api.groq.com/custom/path/" },
      "https://api.groq.com/custom/path",
    ],
    [{ baseUrl: "api.example.test//" }, "api.example.test"],
    [{ baseUrl: "  " }, ""],
  ])("%j -> %j", (input, expected) => {
    expect(normalizeByokBaseUrl(input)).toBe(expected);
  });
});

describe("BYOK model capabilities", () => {
  it.each<[ByokInferenceInput, boolean | undefined, string | undefined, string]>([
    [{ provider: "deepseek", model: "deepseek-reasoner" }, false, "deepseek-chat", "preset"],
    [{ provider: "groq", model: "gemma2-9b-it" }, false, "llama-3.3-70b-versatile", "preset"],
    [{ provider: "anthropic", model: "Claude Opus 4.7" }, true, undefined, "registry"],
    [{ provider: "google", model: "gemini-3-flash-preview" }, true, undefined, "registry"],
    [{ provider: "openai", model: "gpt-4o-mini-tts" }, false, undefined, "registry"],
    [{ provider: "perplexity", model: "sonar" }, undefined, undefined, "unknown"],
    [{ provider: "together", model: "my-finetune" }, true, undefined, "preset-defaults"],
    [{ provider: "glm", model: "GLM-4" }, true, undefined, "preset"],
    [{ provider: "deepseek", model: "" }, undefined, undefined, "unknown"],
  ])("%j: tools %s, suggestion %s, source %s", (input, tools, suggestion, source) => {
    const result = getByokModelCapabilities(input);
    expect(result.source).toBe(source);
    expect(result.capabilities?.toolCalling).toBe(tools);
    expect(result.suggestedModel).toBe(suggestion);
    expect(getByokToolCallingSupport(input)).toEqual({
      provider: result.provider,
      model: result.model,
      ...(tools !== undefined && { supportsToolCalling: tools }),
      ...(suggestion !== undefined && { suggestedModel: suggestion }),
    });
  });

  it("reads the normalised id and the preset's image and tool facts", () => {
    const flash = getByokModelCapabilities({ provider: "google", model: "gemini-3-flash-preview" });
    expect([flash.provider, flash.model]).toEqual(["google", "gemini-3.5-flash"]);
    const air = getByokModelCapabilities({ provider: "glm", model: "glm-4-air" });
    expect(air.model).toBe("glm-4.5-air");
    expect(air.capabilities).toMatchObject({ vision: false, toolCalling: true, agentMode: true });
    const glm46 = getByokModelCapabilities({ provider: "glm", model: "glm-4.6" });
    expect(glm46.capabilities).toMatchObject({
      vision: true,
      reasoning: false,
      batchProcessing: false,
    });
    const reasoner = getByokModelCapabilities({ provider: "deepseek", model: "deepseek-reasoner" });
    expect(reasoner.capabilities).toMatchObject({ toolCalling: false, agentMode: false });
  });
});
