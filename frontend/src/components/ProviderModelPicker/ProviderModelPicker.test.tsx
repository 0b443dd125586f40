import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { ANTHROPIC, OPENAI } from "../../lib/api/provider-testing";
import { useAuthStore } from "../../stores/auth-store";
import { signInTestUser } from "../../stores/auth-testing";
import { useByokStore } from "../../stores/byok-store";
import { useProviderStore } from "../../stores/provider-store";
import { ProviderModelPicker } from "./ProviderModelPicker";

const PROVIDERS = [OPENAI, { ...ANTHROPIC, isEnabled: false }];

const list = (name: string) => screen.getByRole<HTMLSelectElement>("combobox", { name });

const optionTexts = (name: string) =>
  within(screen.getByRole("combobox", { name }))
    .getAllByRole("option")
    .map((o) => o.textContent);

beforeEach(() => {
  localStorage.clear();
  signInTestUser("u");
  useProviderStore.getState().reset();
  useByokStore.setState({ usageMode: "SAAS", activeProvider: null, configs: {} });
});

describe("managed picker", () => {
  it("shows loading… and stays disabled until hydrated", () => {
    render(<ProviderModelPicker />);
    expect(optionTexts("Provider")).toEqual(["loading…"]);
    expect(list("Provider").disabled).toBe(true);
    expect(list("Model").disabled).toBe(true);
  });

  it("lists providers, marks disabled ones and shows the error as tooltip", () => {
    useProviderStore.getState().hydrate(PROVIDERS, { provider: "openai", model: "gpt-mini" });
    useProviderStore.getState().setError("Failed to switch model");
    render(<ProviderModelPicker />);
    expect(optionTexts("Provider")).toEqual(["OpenAI", "Anthropic (disabled)"]);
    expect(
      screen.getByRole<HTMLOptionElement>("option", { name: "Anthropic (disabled)" }).disabled,
    ).toBe(true);
    expect(optionTexts("Model")).toEqual(["GPT", "GPT mini"]);
    const model = list("Model");
    expect(model.value).toBe("gpt-mini");
    expect(model.title).toBe("Failed to switch model");
    expect(model.disabled).toBe(false);
  });

  it("is disabled when signed out or while switching", () => {
    useProviderStore.getState().hydrate(PROVIDERS, { provider: "openai", model: "gpt" });
    useProviderStore.getState().setSwitching(true);
    const { unmount } = render(<ProviderModelPicker />);
    expect(list("Provider").disabled).toBe(true);
    unmount();
    useProviderStore.getState().setSwitching(false);
    useAuthStore.getState().reset();
    render(<ProviderModelPicker />);
    expect(list("Model").disabled).toBe(true);
  });
});

describe("BYOK picker", () => {
  it("with no stored key offers nothing and says so", () => {
    useByokStore.setState({ usageMode: "BYOK" });
    render(<ProviderModelPicker />);
    const provider = list("BYOK Provider");
    expect(optionTexts("BYOK Provider")).toEqual(["No BYOK keys saved"]);
    expect(provider.disabled).toBe(true);
    expect(provider.title).toBe("Save a key in Settings → AI Models → BYOK");
    expect(optionTexts("BYOK Model")).toEqual(["Save a BYOK key first"]);
    const badge = screen.getByRole("note", {
      name: "BYOK selected but no key stored for this provider",
    });
    expect(badge.title).toBe("BYOK is on but no key is stored for this provider yet");
  });

  it("offers a keyed provider's default model and makes it active", () => {
    useByokStore.setState({
      usageMode: "BYOK",
      activeProvider: "openai",
      configs: { mistral: { hasKey: true }, openai: { hasKey: false } },
    });
    render(<ProviderModelPicker />);
    expect(optionTexts("BYOK Provider")).toEqual(["Mistral"]);
    expect(optionTexts("BYOK Model")).toEqual(["mistral-large-latest"]);
    expect(list("BYOK Model").title).toBe("BYOK model for outgoing requests");
    expect(screen.getByRole("note", { name: "BYOK active — using your API key" }).title).toBe(
      "Using your API key for this provider",
    );
    expect(useByokStore.getState().activeProvider).toBe("mistral");
  });

  it("stores a chosen provider's default model and a chosen model, sending nothing", () => {
    useByokStore.setState({
      usageMode: "BYOK",
      activeProvider: "deepseek",
      configs: {
        deepseek: { hasKey: true, model: "deepseek-reasoner" },
        mistral: { hasKey: true },
      },
    });
    render(<ProviderModelPicker />);
    fireEvent.change(list("BYOK Provider"), {
      target: { value: "mistral" },
    });
    expect(useByokStore.getState()).toMatchObject({
      activeProvider: "mistral",
      configs: { mistral: { model: "mistral-large-latest" } },
    });
    fireEvent.change(list("BYOK Provider"), {
      target: { value: "deepseek" },
    });
    fireEvent.change(list("BYOK Model"), {
      target: { value: "deepseek-chat" },
    });
    expect(useByokStore.getState().configs.deepseek?.model).toBe("deepseek-chat");
  });
});
