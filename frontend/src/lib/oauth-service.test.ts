import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installStoreDouble, type StoreDouble } from "./native/store-testing";
import { installNativeDouble, uninstallNativeDouble, type NativeDouble } from "./native/testing";
import { setDesktopShellForTests } from "./native/transport";
import {
  completeOAuthFlowFromCurrentDeepLink,
  oauthSignInUrl,
  parseProviderCallback,
  startOAuthFlow,
} from "./oauth-service";
import { createOAuthState } from "./oauth/oauth-state";

const GW = "https://gw.test";
const OPEN_URL = "deep-link://new-url";
const SESSION = {
  accessToken: "a",
  user: { id: "u", email: "e", name: "n", role: "user", plan: "free", planCode: "free" },
};

let double: NativeDouble;
let store: StoreDouble;
let listeners: number;

function pendingStates(): unknown {
  return store.files.get("prefs.json")?.["auth.oauth.pendingStates"];
}

beforeEach(() => {
  double = installNativeDouble();
  store = installStoreDouble(double);
  setDesktopShellForTests(true);
  listeners = 0;
  const listen = double.bridge.listen.bind(double.bridge);
  double.bridge.listen = (event, handler) => {
    if (event === OPEN_URL) listeners += 1;
    const remove = listen(event, handler);
    return () => {
      if (event === OPEN_URL) listeners -= 1;
      remove();
    };
  };
  double.handle("plugin:opener|open_url", () => null);
  double.handle("auth_oauth_complete", () => SESSION);
});

afterEach(() => {
  vi.useRealTimers();
  setDesktopShellForTests(false);
  uninstallNativeDouble();
});

/** The state the flow put into the sign-in address it opened. */
async function openedState(): Promise<string> {
  await vi.waitFor(() =>
    expect(double.calls.some((c) => c.cmd === "plugin:opener|open_url")).toBe(true),
  );
  const opened = double.calls.find((c) => c.cmd === "plugin:opener|open_url");
  return new URL(String(opened?.args.url)).searchParams.get("state") ?? "";
}

const callback = (state: string, provider = "github", token = "poll") =>
  `quorvantel://auth/callback?state=${encodeURIComponent(state)}&provider=${provider}&pollingToken=${token}`;

describe("provider callback URLs", () => {
  it.each([
    ["quorvantel://auth/callback?state=s&provider=github&pollingToken=t", true],
    ["quorvantel:callback?state=s&provider=github&pollingToken=t", true],
    ["quorvantel://auth/callback?state=s&provider=github&pollingToken=", false],
    ["https://evil.test/?state=s&provider=github&pollingToken=t", false],
    ["not a url", false],
  ])("%s is a callback: %s", (url, isCallback) => {
    expect(parseProviderCallback(url) !== undefined).toBe(isCallback);
  });

  it("states are the time, a dash and 43 Base64url characters", () => {
    expect(createOAuthState(1700000000000)).toMatch(/^1700000000000-[A-Za-z0-9_-]{43}$/);
    expect(oauthSignInUrl(`${GW}/`, "google", "1-a/b")).toBe(
      `${GW}/api/auth/google?source=desktop&state=1-a%2Fb`,
    );
  });
});

describe("startOAuthFlow", () => {
  it("ignores other states and completes the matching callback through the core", async () => {
    const flow = startOAuthFlow(GW, "github");
    const state = await openedState();
    expect(state).toMatch(/^\d+-[A-Za-z0-9_-]{43}$/);
    expect(pendingStates()).toEqual([state]);
    double.emitEvent(OPEN_URL, [callback("1-earlier-flow"), callback(state, "github", "")]);
    double.emitEvent(OPEN_URL, [callback(state)]);
    expect(await flow).toEqual(SESSION);
    const complete = double.calls.filter((c) => c.cmd === "auth_oauth_complete");
    expect(complete.map((c) => c.args)).toEqual([
      { gatewayUrl: GW, state, provider: "github", pollingToken: "poll" },
    ]);
    expect(listeners).toBe(0);
    await vi.waitFor(() => expect(pendingStates()).toBeUndefined());
  });

  it("a callback for another provider fails without asking the gateway", async () => {
    const flow = startOAuthFlow(GW, "github");
    double.emitEvent(OPEN_URL, [callback(await openedState(), "google")]);
    await expect(flow).rejects.toMatchObject({
      message: "OAuth provider mismatch: expected github, got google",
      code: "OAUTH_PROVIDER_MISMATCH",
    });
    expect(double.calls.some((c) => c.cmd === "auth_oauth_complete")).toBe(false);
  });

  it("times out after five minutes and lets go of the subscription", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const flow = startOAuthFlow(GW, "google");
    const failure = expect(flow).rejects.toMatchObject({
      message: "OAuth timed out. Please try again.",
      code: "OAUTH_TIMEOUT",
    });
    await openedState();
    vi.advanceTimersByTime(299_999);
    expect(listeners).toBe(1);
    vi.advanceTimersByTime(1);
    await failure;
    expect(listeners).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a browser that cannot be opened leaves no timer and no subscription", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    double.handle("plugin:opener|open_url", () => {
      throw new Error("no browser");
    });
    await expect(startOAuthFlow(GW, "github")).rejects.toMatchObject({
      message: "Could not open the browser: no browser",
      code: "BROWSER_OPEN_FAILED",
    });
    expect(vi.getTimerCount()).toBe(0);
    expect(listeners).toBe(0);
  });

  it("outside the desktop shell it fails at once", async () => {
    setDesktopShellForTests(false);
    await expect(startOAuthFlow(GW, "github")).rejects.toMatchObject({
      code: "OAUTH_NOT_SUPPORTED",
      message: "OAuth sign-in is only available in the desktop app",
    });
  });
});

describe("callbacks the app was launched with", () => {
  it("completes only a callback whose state a flow of this app remembered", async () => {
    const known = createOAuthState();
    store.files.set("prefs.json", { "auth.oauth.pendingStates": [known] });
    double.handle("plugin:deep-link|get_current", () => [
      "quorvantel://other",
      callback(createOAuthState()),
      callback(known),
    ]);
    expect(await completeOAuthFlowFromCurrentDeepLink(GW)).toEqual(SESSION);
    const complete = double.calls.filter((c) => c.cmd === "auth_oauth_complete");
    expect(complete.map((c) => c.args.state)).toEqual([known]);
    await vi.waitFor(() => expect(pendingStates()).toBeUndefined());
  });

  it("ignores an unknown or expired state, and launches without links", async () => {
    const expired = createOAuthState(Date.now() - 300_001);
    store.files.set("prefs.json", { "auth.oauth.pendingStates": [expired] });
    double.handle("plugin:deep-link|get_current", () => [callback(expired), callback("1-x")]);
    expect(await completeOAuthFlowFromCurrentDeepLink(GW)).toBeNull();
    double.handle("plugin:deep-link|get_current", () => null);
    expect(await completeOAuthFlowFromCurrentDeepLink(GW)).toBeNull();
    expect(double.calls.some((c) => c.cmd === "auth_oauth_complete")).toBe(false);
  });
});
