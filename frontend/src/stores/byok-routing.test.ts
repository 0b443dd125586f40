import type { ByokSignal } from "@quorvantel/shared";
import { beforeEach, describe, expect, it } from "vitest";
import { buildByokRouting } from "./byok-routing";
import { useByokStore, type ByokConfigs } from "./byok-store";

interface Case {
  name: string;
  mode: "SAAS" | "BYOK";
  active: "openai" | "groq" | "anthropic" | null;
  configs: ByokConfigs;
  picker: [string | null, string | null];
  signal: Omit<ByokSignal, "enabled"> | null;
}

const OPENAI_KEY: ByokConfigs = { openai: { hasKey: true } };

const CASES: Case[] = [
  {
    name: "managed mode builds nothing, whatever keys exist",
    mode: "SAAS",
    active: "openai",
    configs: { openai: { hasKey: true, model: "gpt-5.5" } },
    picker: ["openai", "gpt-5.5"],
    signal: null,
  },
  {
    name: "an active provider without a key builds nothing",
    mode: "BYOK",
    active: "groq",
    configs: { groq: { hasKey: false, model: "llama-3.3-70b-versatile" } },
    picker: ["groq", "x"],
    signal: null,
  },
  {
    name: "no active provider and a picker outside the BYOK list builds nothing",
    mode: "BYOK",
    active: null,
    configs: OPENAI_KEY,
    picker: ["quorvantel-auto", "m"],
    signal: null,
  },
  {
    name: "the picker's provider and model stand in for an active provider",
    mode: "BYOK",
    active: null,
    configs: OPENAI_KEY,
    picker: ["openai", "gpt-5.5"],
    signal: { provider: "openai", model: "gpt-5.5" },
  },
  {
    name: "the picker's model never goes to another provider",
    mode: "BYOK",
    active: "groq",
    configs: { groq: { hasKey: true } },
    picker: ["anthropic", "claude-sonnet-4-6"],
    signal: { provider: "groq" },
  },
  {
    name: "the provider's own model wins over the picker's",
    mode: "BYOK",
    active: "openai",
    configs: { openai: { hasKey: true, model: "gpt-5.4" } },
    picker: ["openai", "gpt-5.5"],
    signal: { provider: "openai", model: "gpt-5.4" },
  },
  {
    name: "empty headers, blank base URL and blank models are left out",
    mode: "BYOK",
    active: "openai",
    configs: { openai: { hasKey: true, baseUrl: "  ", model: "", customHeaders: {} } },
    picker: ["openai", "  "],
    signal: { provider: "openai" },
  },
  {
    name: "base URL and headers ride along when set",
    mode: "BYOK",
    active: "groq",
    configs: {
      groq: {
        hasKey: true,
        model: "llama-3.3-70b-versatile",
        baseUrl: "https://api.groq.com/openai/v1",
        customHeaders: { "X-Team": "core" },
      },
    },
    picker: [null, null],
    signal: {
      provider: "groq",
      model: "llama-3.3-70b-versatile",
      baseUrl: "https://api.groq.com/openai/v1",
      customHeaders: { "X-Team": "core" },
    },
  },
];

beforeEach(() => {
  useByokStore.setState({ activeProvider: null, configs: {}, usageMode: "SAAS" });
});

describe("BYOK routing signal", () => {
  it.each(CASES)("$name", ({ mode, active, configs, picker, signal }) => {
    useByokStore.setState({ usageMode: mode, activeProvider: active, configs });
    expect(buildByokRouting(...picker)).toEqual(
      signal === null ? null : { usageMode: "BYOK", byok: { enabled: true, ...signal } },
    );
  });
});
