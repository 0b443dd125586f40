import type { ByokProvider } from "@quorvantel/shared";
import { describe, expect, it } from "vitest";
import type { ByokConfigs } from "../../stores/byok-store";
import { byokPickerOptions, defaultModelToStore } from "./byok-picker-options";

interface Case {
  name: string;
  active: ByokProvider | null;
  configs: ByokConfigs;
  offered: string[];
  shown: string | null;
  models: string[];
  shownModel: string | null;
}

const CASES: Case[] = [
  {
    name: "no stored key offers nothing",
    active: "groq",
    configs: { groq: { hasKey: false, model: "llama-3.3-70b-versatile" } },
    offered: [],
    shown: null,
    models: [],
    shownModel: null,
  },
  {
    name: "keyed providers are offered in the BYOK list's order",
    active: "mistral",
    configs: { mistral: { hasKey: true }, openai: { hasKey: true }, anthropic: { hasKey: false } },
    offered: ["openai", "mistral"],
    shown: "mistral",
    models: ["mistral-large-latest"],
    shownModel: "mistral-large-latest",
  },
  {
    name: "an active provider without a key gives way to the first offered one",
    active: "anthropic",
    configs: { anthropic: { hasKey: false }, deepseek: { hasKey: true } },
    offered: ["deepseek"],
    shown: "deepseek",
    models: ["deepseek-chat"],
    shownModel: "deepseek-chat",
  },
  {
    name: "discovered, configured and default models, once each, configured one shown",
    active: "mistral",
    configs: {
      mistral: {
        hasKey: true,
        model: "codestral",
        discoveredModels: ["mistral-large-latest", "codestral", "ministral"],
      },
    },
    offered: ["mistral"],
    shown: "mistral",
    models: ["mistral-large-latest", "codestral", "ministral"],
    shownModel: "codestral",
  },
  {
    name: "without a configured model the first discovered one is shown",
    active: "mistral",
    configs: { mistral: { hasKey: true, discoveredModels: ["ministral"] } },
    offered: ["mistral"],
    shown: "mistral",
    models: ["ministral", "mistral-large-latest"],
    shownModel: "ministral",
  },
  {
    name: "a provider with no default and nothing configured offers no model",
    active: "groq",
    configs: { groq: { hasKey: true, model: "  " } },
    offered: ["groq"],
    shown: "groq",
    models: [],
    shownModel: null,
  },
];

describe("byokPickerOptions", () => {
  it.each(CASES)("$name", ({ active, configs, offered, shown, models, shownModel }) => {
    const options = byokPickerOptions(active, configs);
    expect(options.offered.map((meta) => meta.id)).toEqual(offered);
    expect(options).toMatchObject({ shown, models, shownModel, hasKey: shown !== null });
  });
});

describe("defaultModelToStore", () => {
  it.each([
    ["mistral", {}, "mistral-large-latest"],
    ["mistral", { mistral: { hasKey: true, model: "codestral" } }, null],
    ["groq", {}, null],
  ] as [ByokProvider, ByokConfigs, string | null][])(
    "%s with %j starts with %s",
    (provider, configs, want) => {
      expect(defaultModelToStore(provider, configs)).toBe(want);
    },
  );
});
