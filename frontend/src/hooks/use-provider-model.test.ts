import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../lib/native/testing";
import { setDesktopShellForTests } from "../lib/native/transport";
import { ANTHROPIC, catalogueEntry, OPENAI } from "../lib/api/provider-testing";
import { useAuthStore } from "../stores/auth-store";
import { signInTestUser } from "../stores/auth-testing";
import { useProviderStore } from "../stores/provider-store";
import { switchManagedSelection, useProviderModel } from "./use-provider-model";

const GW = "https://gw.test";
const CATALOG = {
  clientRole: "desktop_app",
  defaultProvider: "openai",
  defaultModel: "gpt",
  providers: [
    catalogueEntry("openai", "OpenAI", [
      { id: "gpt", name: "GPT", defaultForProvider: true },
      { id: "gpt-mini", name: "GPT mini" },
    ]),
    catalogueEntry("anthropic", "Anthropic", [{ id: "claude", name: "Claude" }]),
  ],
};

interface Deferred {
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

let native: NativeDouble;
/** The catalogue calls not yet answered, with the token each was made with. */
let pendingCatalogs: (Deferred & { token: unknown })[];

function signIn(token: string): void {
  signInTestUser("ann", token);
}

beforeEach(() => {
  native = installNativeDouble();
  setDesktopShellForTests(true);
  pendingCatalogs = [];
  native.handle(
    "models_catalog",
    (args) =>
      new Promise((resolve, reject) =>
        pendingCatalogs.push({ resolve, reject, token: args.accessToken }),
      ),
  );
  native.handle("ai_preferences", () => ({ aiProvider: "openai", aiModel: "gpt-mini" }));
  useAuthStore.getState().reset();
  useProviderStore.getState().reset();
});
afterEach(() => {
  setDesktopShellForTests(false);
  uninstallNativeDouble();
});

const catalogCalls = () => native.calls.filter((call) => call.cmd === "models_catalog").length;

async function answerCatalog(index: number, answer: unknown = CATALOG): Promise<void> {
  const call = pendingCatalogs[index];
  if (call === undefined) throw new Error(`no catalogue call ${index}`);
  await act(async () => {
    if (answer instanceof Error) call.reject(answer);
    else call.resolve(answer);
    await Promise.resolve();
  });
}

describe("useProviderModel", () => {
  it("loads once per sign-in and hydrates with the account's preference", async () => {
    signIn("t1");
    const { rerender } = renderHook(() => useProviderModel(GW));
    await expect.poll(() => pendingCatalogs.length).toBe(1);
    await answerCatalog(0);
    await expect.poll(() => useProviderStore.getState().hydrated).toBe(true);
    expect(useProviderStore.getState()).toMatchObject({
      loading: false,
      selectedProvider: "openai",
      selectedModel: "gpt-mini",
    });
    rerender();
    expect(catalogCalls()).toBe(1);
  });

  const UNLOADABLE: [string, () => void, string][] = [
    ["signed out", () => undefined, GW],
    ["signed in without a token", () => useAuthStore.setState({ status: "signed_in" }), GW],
    ["without a gateway address", () => signIn("t1"), ""],
  ];
  it.each(UNLOADABLE)("loads nothing %s", (_name, arrange, url) => {
    arrange();
    renderHook(() => useProviderModel(url));
    expect(catalogCalls()).toBe(0);
    expect(useProviderStore.getState().loading).toBe(false);
  });

  it("drops an answer for a token that changed mid-load and loads again for the new one", async () => {
    signIn("t1");
    renderHook(() => useProviderModel(GW));
    await expect.poll(() => pendingCatalogs.length).toBe(1);
    act(() => signIn("t2"));
    // The new token's load is skipped while the first is still loading.
    expect(pendingCatalogs).toHaveLength(1);
    await answerCatalog(0);
    await expect.poll(() => pendingCatalogs.length).toBe(2);
    expect(pendingCatalogs[1]?.token).toBe("t2");
    expect(useProviderStore.getState().hydrated).toBe(false);
    await answerCatalog(1);
    await expect.poll(() => useProviderStore.getState().hydrated).toBe(true);
  });

  it("shows a failed load as the error and does not retry by itself", async () => {
    native.handle("models_catalog", () => {
      throw new Error("catalogue down");
    });
    native.handle("models_providers", () => {
      throw new Error("catalogue down");
    });
    signIn("t1");
    const { rerender } = renderHook(() => useProviderModel(GW));
    await expect.poll(() => useProviderStore.getState().error).toBe("catalogue down");
    expect(useProviderStore.getState()).toMatchObject({ loading: false, hydrated: false });
    rerender();
    expect(catalogCalls()).toBe(1);
  });
});

describe("switchManagedSelection", () => {
  beforeEach(() => {
    signIn("t1");
    useProviderStore.getState().hydrate([OPENAI, ANTHROPIC], { provider: "openai", model: "gpt" });
  });

  it("takes the gateway's stored preference as the selection", async () => {
    const busy: boolean[] = [];
    native.handle("update_model_selection", () => ({}));
    native.handle("ai_preferences", () => ({ aiProvider: "anthropic", aiModel: "claude" }));
    await switchManagedSelection(GW, { provider: "anthropic", model: "claude" }, (b) =>
      busy.push(b),
    );
    expect(busy).toEqual([true, false]);
    expect(useProviderStore.getState()).toMatchObject({
      selectedProvider: "anthropic",
      selectedModel: "claude",
      switching: false,
      error: null,
    });
  });

  it("restores the previous choice on failure and shows the error", async () => {
    native.handle("update_model_selection", () => {
      throw new Error("preference refused");
    });
    const switching = switchManagedSelection(GW, { provider: "anthropic", model: "claude" }, () => {
      /* not watched here */
    });
    // Applied at once, before the gateway answers.
    expect(useProviderStore.getState()).toMatchObject({
      selectedProvider: "anthropic",
      switching: true,
    });
    await switching;
    expect(useProviderStore.getState()).toMatchObject({
      selectedProvider: "openai",
      selectedModel: "gpt",
      switching: false,
      error: "preference refused",
    });
  });

  it("does nothing without an access token", async () => {
    useAuthStore.getState().reset();
    await switchManagedSelection(GW, { provider: "anthropic", model: "claude" }, () => {
      throw new Error("never busy");
    });
    expect(useProviderStore.getState().selectedProvider).toBe("openai");
  });
});
