import { act, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { useByokStore } from "../../stores/byok-store";
import { useCapabilityStore } from "../../stores/capability-store";
import { useProviderStore } from "../../stores/provider-store";
import { useSessionStore } from "../../stores/session-store";
import { ModeSwitcher } from "./ModeSwitcher";

const mode = (label: string) => screen.getByRole("radio", { name: label });

beforeEach(() => {
  useSessionStore.getState().reset();
  useCapabilityStore.getState().reset();
  useByokStore.setState({ usageMode: "SAAS", activeProvider: null, configs: {} });
  useProviderStore.setState({ selectedProvider: null, selectedModel: null });
  useSessionStore.setState({
    runtimeSessionId: "rs",
    workspace: { path: "/w", name: "w" },
    currentMode: "plan",
    permissionMode: "plan",
  });
});

describe("ModeSwitcher", () => {
  it("keeps Plan until the capabilities arrive without plan_mode, then falls back", () => {
    render(<ModeSwitcher />);
    expect(mode("Plan")).toHaveProperty("disabled", false);
    expect(useSessionStore.getState().currentMode).toBe("plan");
    act(() =>
      useCapabilityStore.getState().hydrate({ capabilities: [], features: { client: {} } }),
    );
    expect(mode("Plan")).toHaveProperty("disabled", true);
    expect(mode("Plan").title).toBe("Plan mode is not enabled for this desktop workspace.");
    expect(useSessionStore.getState()).toMatchObject({
      currentMode: "aiChat",
      permissionMode: "auto_run",
    });
    expect(mode("Chat").getAttribute("aria-checked")).toBe("true");
  });

  it("falls back from Agent without a folder and shows why", () => {
    useSessionStore.setState({ currentMode: "agent", permissionMode: "ask", workspace: null });
    render(<ModeSwitcher />);
    expect(useSessionStore.getState()).toMatchObject({
      currentMode: "aiChat",
      permissionMode: "ask",
    });
    expect(
      screen.getByText("Agent mode requires an open folder and an active desktop runtime."),
    ).toBeDefined();
    expect(mode("Agent")).toHaveProperty("disabled", true);
  });

  it("refuses the folder modes for a BYOK model without tool calling over a managed one", () => {
    useSessionStore.setState({ currentMode: "cascade" });
    useProviderStore.setState({
      selectedProvider: "anthropic",
      selectedModel: "claude-sonnet-4-6",
    });
    act(() =>
      useByokStore.setState({
        usageMode: "BYOK",
        activeProvider: "perplexity",
        configs: { perplexity: { hasKey: true, model: "sonar" } },
      }),
    );
    render(<ModeSwitcher />);
    expect(useSessionStore.getState().currentMode).toBe("aiChat");
    expect(mode("Agent")).toHaveProperty("disabled", true);
    expect(mode("Cascade")).toHaveProperty("disabled", true);
    expect(screen.getByRole("status").textContent).toMatch(/^Agent mode is disabled for "sonar"/);
  });

  it("refuses Agent for the picker's managed model without tool calling", () => {
    useSessionStore.setState({ currentMode: "agent" });
    useProviderStore.setState({ selectedProvider: "perplexity", selectedModel: "sonar" });
    render(<ModeSwitcher />);
    expect(useSessionStore.getState().currentMode).toBe("aiChat");
    expect(mode("Agent").title).toBe(
      'Agent mode is disabled for "sonar" (perplexity) because the model does not support native tool calling. Switch to a model that does, or use chat mode.',
    );
    act(() => useProviderStore.setState({ selectedModel: "sonar-reasoning-pro-x" }));
    expect(mode("Agent")).toHaveProperty("disabled", false);
  });

  it("offers the custom modes settings", () => {
    render(<ModeSwitcher />);
    expect(screen.getByRole("button", { name: "Custom modes…" })).toBeDefined();
  });
});
