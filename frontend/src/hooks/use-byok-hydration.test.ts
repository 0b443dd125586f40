import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../lib/native/testing";
import { setDesktopShellForTests } from "../lib/native/transport";
import { useAuthStore } from "../stores/auth-store";
import { signInTestUser } from "../stores/auth-testing";
import { useByokStore } from "../stores/byok-store";
import { useByokHydration } from "./use-byok-hydration";

const GW = "https://gw.test";

type Answer = Record<string, unknown> | Error;

let native: NativeDouble;

function answer(preferences: Answer, keys: Answer): void {
  const reply = (value: Answer) => () => {
    if (value instanceof Error) throw value;
    return value;
  };
  native.handle("ai_preferences", reply(preferences));
  native.handle("api_keys_list", reply(keys));
}

function signIn(id = "ann", token = "token-1"): void {
  signInTestUser(id, token);
}

const keyFlags = () =>
  Object.fromEntries(
    Object.entries(useByokStore.getState().configs).map(([id, config]) => [id, config.hasKey]),
  );

beforeEach(() => {
  localStorage.clear();
  native = installNativeDouble();
  setDesktopShellForTests(true);
  useAuthStore.getState().reset();
  useByokStore.setState({
    hydrated: false,
    usageMode: "SAAS",
    activeProvider: null,
    configs: { groq: { hasKey: true, model: "llama3-70b-8192" } },
    modelHealth: {},
  });
});
afterEach(() => {
  cleanup();
  setDesktopShellForTests(false);
  uninstallNativeDouble();
  vi.restoreAllMocks();
});

describe("BYOK hydration after sign-in", () => {
  it.each<{
    name: string;
    preferences: Answer;
    keys: Answer;
    mode: string;
    active: string | null;
    flags: Record<string, boolean>;
  }>([
    {
      name: "reported keys, unknown providers dropped, unreported ones cleared",
      preferences: { aiProvider: "openai", aiModel: "gpt-5.5", usageMode: "BYOK" },
      keys: { apiKeys: [{ provider: "openai", masked: "sk-...1" }, { provider: "foo" }] },
      mode: "BYOK",
      active: "openai",
      flags: { openai: true, groq: false },
    },
    {
      name: "failed preferences count as managed use",
      preferences: new Error("Network request failed"),
      keys: { apiKeys: [{ provider: "groq" }] },
      mode: "SAAS",
      active: "groq",
      flags: { groq: true },
    },
    {
      name: "a failed key list counts as no keys; an unknown preferred provider is not active",
      preferences: { aiProvider: "quorvantel-auto", aiModel: "auto", usageMode: "byok" },
      keys: new Error("Network request failed"),
      mode: "SAAS",
      active: null,
      flags: { groq: false },
    },
  ])("$name", async ({ preferences, keys, mode, active, flags }) => {
    answer(preferences, keys);
    signIn();
    renderHook(() => useByokHydration(GW));
    await vi.waitFor(() => expect(useByokStore.getState().hydrated).toBe(true));
    const state = useByokStore.getState();
    expect([state.usageMode, state.activeProvider]).toEqual([mode, active]);
    expect(keyFlags()).toEqual(flags);
    const call = native.calls.find((entry) => entry.cmd === "api_keys_list");
    expect(call?.args).toEqual({ gatewayUrl: GW, accessToken: "token-1" });
  });

  it("signed out, drops the account's side of the store and asks nothing", () => {
    answer({}, { apiKeys: [] });
    useByokStore.setState({ hydrated: true, usageMode: "BYOK" });
    renderHook(() => useByokHydration(GW));
    expect(useByokStore.getState()).toMatchObject({ hydrated: false, usageMode: "SAAS" });
    expect(keyFlags()).toEqual({ groq: false });
    expect(native.calls).toEqual([]);
  });

  it("hydrates again after a sign-out and a sign-in", async () => {
    answer({ usageMode: "BYOK" }, { apiKeys: [{ provider: "groq" }] });
    signIn();
    renderHook(() => useByokHydration(GW));
    await vi.waitFor(() => expect(useByokStore.getState().hydrated).toBe(true));
    act(() => useAuthStore.getState().clearSession());
    expect(useByokStore.getState().hydrated).toBe(false);
    answer({ usageMode: "SAAS" }, { apiKeys: [{ provider: "openai" }] });
    act(() => signIn("bob", "token-2"));
    await vi.waitFor(() => expect(useByokStore.getState().hydrated).toBe(true));
    expect(keyFlags()).toEqual({ groq: false, openai: true });
  });

  it("drops a result that arrives after the hook went away", async () => {
    let release: (value: unknown) => void = () => undefined;
    native.handle("ai_preferences", () => new Promise((resolve) => (release = resolve)));
    native.handle("api_keys_list", () => ({ apiKeys: [{ provider: "openai" }] }));
    signIn();
    const hook = renderHook(() => useByokHydration(GW));
    await vi.waitFor(() =>
      expect(native.calls.map((call) => call.cmd)).toContain("ai_preferences"),
    );
    hook.unmount();
    release({ usageMode: "BYOK" });
    // Every step of the late answer runs on promise jobs, all done before the next task.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(useByokStore.getState().hydrated).toBe(false);
  });

  it("reports an unexpected failure on the console and stays unhydrated", async () => {
    answer({ usageMode: "BYOK" }, { apiKeys: [] });
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    vi.spyOn(useByokStore.getState(), "hydrate").mockImplementation(() => {
      throw new Error("boom");
    });
    signIn();
    renderHook(() => useByokHydration(GW));
    await vi.waitFor(() => expect(errors).toHaveBeenCalled());
    expect(errors.mock.calls[0]?.[0]).toBe("BYOK state hydration failed");
    expect(useByokStore.getState().hydrated).toBe(false);
  });
});
