import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { bindDesktopRuntimeToAuth } from "../stores/runtime-reset";
import { installStoreDouble } from "../lib/native/store-testing";
import {
  installNativeDouble,
  sentFrames,
  uninstallNativeDouble,
  type NativeDouble,
} from "../lib/native/testing";
import { useAuthStore, type User } from "../stores/auth-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { resetWsResumeState } from "./resume-state";
import { shouldRefreshAccessTokenForWs, setWsTokenRefresher } from "./token-freshness";
import { useWs } from "./use-ws";
import { gatewayWiring, installGatewayWiring } from "./wiring";

const user = (id: string): User => ({ id, email: "", name: "", role: "", plan: "", planCode: "" });

/** A token whose payload is these claims. */
function jwt(claims: Record<string, unknown>): string {
  const payload = btoa(JSON.stringify(claims))
    .replace(/\+/g, "-")
    .replace(/\//g, "_")
    .replace(/=+$/, "");
  return `eyJhbGciOiJub25lIn0.${payload}.sig`;
}

let native: NativeDouble;
let connectResult: () => Promise<null>;

const connects = () =>
  native.calls
    .filter((call) => call.cmd === "ws_connect")
    .map((call) => call.args as { opts: Record<string, unknown>; events: string });
const sent = () => sentFrames(native);

function relay(connectIndex: number, event: unknown): void {
  const call = connects()[connectIndex];
  if (call === undefined) throw new Error(`no connect number ${connectIndex}`);
  act(() => native.sendToChannel(call.events, event));
}

const gatewayMessage = (data: unknown) => ({ kind: "message", data });

function signIn(id = "u-1", accessToken = "token-1"): void {
  act(() => useAuthStore.getState().setSession({ accessToken, user: user(id) }));
}

function hydrate(workspace: { path: string; name: string } | null = null): void {
  act(() => useSessionStore.setState({ hydrated: true, workspace }));
}

let unwire: () => void = () => undefined;

beforeEach(() => {
  unwire = installGatewayWiring(gatewayWiring());
  native = installNativeDouble();
  installStoreDouble(native, { "prefs.json": { deviceId: "desktop-test" } });
  connectResult = () => Promise.resolve(null);
  native.handle("ws_connect", () => connectResult());
  native.handle("ws_disconnect", () => null);
  native.handle("ws_send", () => null);
  useAuthStore.getState().reset();
  useSessionStore.getState().reset();
  useConnectionStore.getState().reset();
  resetWsResumeState();
  setWsTokenRefresher(null);
  bindDesktopRuntimeToAuth();
});

afterEach(() => {
  // Unmounted while the bridge double is still there: the teardown talks to the core.
  cleanup();
  uninstallNativeDouble();
  unwire();
});

describe("token freshness", () => {
  const now = 1_700_000_000_000;
  it.each([
    ["60 s left", jwt({ exp: now / 1000 + 60 }), true],
    ["61 s left", jwt({ exp: now / 1000 + 61 }), false],
    ["expired", jwt({ exp: now / 1000 - 5 }), true],
    ["60.9 s left, counted in whole seconds", jwt({ exp: now / 1000 + 60.9 }), false],
    ["no exp", jwt({ sub: "u" }), false],
    ["a text exp", jwt({ exp: String(now / 1000) }), false],
    ["no JWT", "opaque-token", false],
    ["a broken payload", "a.%%%.c", false],
  ])("%s: refresh %s", (_name, token, refresh) => {
    expect(shouldRefreshAccessTokenForWs(token, now)).toBe(refresh);
  });

  it.each([
    [60, "fresh-token"],
    [61, "stale-soon"],
  ])("the hello of a token %i s from expiry carries %s", async (left, sentToken) => {
    // The clock stands still: on a loaded machine a second may pass before the hello.
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(now);
    onTestFinished(() => {
      vi.useRealTimers();
    });
    const token = jwt({ exp: now / 1000 + left });
    const refresh = vi.fn(() => Promise.resolve({ accessToken: "fresh-token" }));
    setWsTokenRefresher(refresh);
    renderHook(() => useWs());
    signIn("u-1", token);
    hydrate();
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    expect(connects()[0]?.opts.token).toBe(sentToken === "fresh-token" ? "fresh-token" : token);
    expect(useAuthStore.getState().accessToken).toBe(token);
  });
});

describe("the connection life cycle", () => {
  it("connects once signed in and the session store is loaded", async () => {
    renderHook(() => useWs());
    signIn();
    expect(connects()).toEqual([]);
    hydrate({ path: "/w/a", name: "a" });
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    expect(connects()[0]?.opts).toEqual({
      url: expect.any(String) as string,
      token: "token-1",
      deviceId: "desktop-test",
      platform: "linux",
      clientVersion: "0.1.20",
      workspaceRoot: "/w/a",
      workspaceId: "desktop:/w/a",
    });
    expect(useConnectionStore.getState()).toMatchObject({
      status: "connecting",
      runtimeState: "awaiting_handshake",
    });
  });

  it("drops the events of an older run's channel", async () => {
    renderHook(() => useWs());
    signIn();
    hydrate({ path: "/w/a", name: "a" });
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    act(() => useSessionStore.setState({ workspace: { path: "/w/b", name: "b" } }));
    await vi.waitFor(() => expect(connects()).toHaveLength(2));
    relay(0, gatewayMessage({ type: "hello_ack", sessionId: "old" }));
    expect(useSessionStore.getState().runtimeSessionId).toBeNull();
    relay(1, gatewayMessage({ type: "hello_ack", sessionId: "new" }));
    expect(useSessionStore.getState().runtimeSessionId).toBe("new");
  });

  it("only the last of two quick workspace changes connects", async () => {
    let release: () => void = () => undefined;
    native.handle(
      "plugin:store|load",
      () => new Promise((resolve) => (release = () => resolve({ deviceId: "d" }))),
    );
    renderHook(() => useWs());
    signIn();
    hydrate({ path: "/w/a", name: "a" });
    act(() => useSessionStore.setState({ workspace: { path: "/w/b", name: "b" } }));
    await act(() => {
      release();
      return Promise.resolve();
    });
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    expect(connects()[0]?.opts.workspaceRoot).toBe("/w/b");
  });

  it("hands off once per reconnecting episode and resumes with the last hello_ack", async () => {
    renderHook(() => useWs());
    signIn();
    hydrate();
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    relay(0, gatewayMessage({ type: "hello_ack", sessionId: "s-1", sessionToken: "resume-1" }));
    relay(0, gatewayMessage({ type: "stream_token", replaySeq: 4, data: {} }));
    useSessionStore.setState({ conversationId: "c1", pendingPlan: true });
    relay(0, { kind: "status", status: "reconnecting" });
    relay(0, { kind: "status", status: "reconnecting" });
    await vi.waitFor(() => expect(connects()).toHaveLength(2));
    // The resumed session goes on with the open conversation and asks for its snapshots.
    expect(useSessionStore.getState()).toMatchObject({
      conversationId: "c1",
      pendingPlan: true,
      runtimeSessionId: null,
    });
    expect(connects()[1]?.opts).toMatchObject({
      sessionToken: "resume-1",
      lastSeq: 4,
      resuming: true,
    });
    relay(1, { kind: "status", status: "reconnecting" });
    await vi.waitFor(() => expect(connects()).toHaveLength(3));
    expect(connects()).toHaveLength(3);
  });

  it("shows a rejected connect and does not retry until an input changes", async () => {
    connectResult = () => Promise.reject(new Error("connection refused"));
    renderHook(() => useWs());
    signIn();
    hydrate();
    await vi.waitFor(() =>
      expect(useConnectionStore.getState()).toMatchObject({
        status: "disconnected",
        runtimeState: "idle",
        lastError: "connection refused",
      }),
    );
    expect(connects()).toHaveLength(1);
    connectResult = () => Promise.resolve(null);
    signIn("u-1", "token-2");
    await vi.waitFor(() => expect(connects()).toHaveLength(2));
  });

  it("keeps the resume data across a token refresh and drops it for another user", async () => {
    renderHook(() => useWs());
    signIn("u-1", "token-1");
    hydrate();
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    relay(0, gatewayMessage({ type: "hello_ack", sessionId: "s-1", sessionToken: "resume-1" }));
    signIn("u-1", "token-2");
    await vi.waitFor(() => expect(connects()).toHaveLength(2));
    expect(connects()[1]?.opts).toMatchObject({ token: "token-2", sessionToken: "resume-1" });
    relay(1, gatewayMessage({ type: "hello_ack", sessionId: "s-1", sessionToken: "resume-1" }));
    signIn("u-2", "token-3");
    await vi.waitFor(() => expect(connects()).toHaveLength(3));
    expect(connects()[2]?.opts.sessionToken).toBeUndefined();
  });

  it("announces each distinct active conversation once and repeats a failed one on the next change", async () => {
    renderHook(() => useWs());
    signIn();
    hydrate({ path: "/w/a", name: "a" });
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    relay(0, gatewayMessage({ type: "hello_ack", sessionId: "s-1", sessionToken: "t" }));
    act(() => useSessionStore.getState().setConversationId("c-1"));
    act(() => useSessionStore.setState({ messages: [] }));
    await vi.waitFor(() => expect(sent().map((m) => m.type)).toEqual(["set_active_conversation"]));
    expect(sent()[0]?.data).toMatchObject({
      conversationId: "c-1",
      targetSession: "s-1",
      workspaceId: "desktop:/w/a",
    });
    native.handle("ws_send", () => {
      throw new Error("not connected");
    });
    act(() => useSessionStore.getState().setConversationId("c-2"));
    await vi.waitFor(() => expect(useConnectionStore.getState().lastError).toBe("not connected"));
    native.handle("ws_send", () => null);
    act(() => useSessionStore.getState().setConversationId("c-2"));
    act(() => useSessionStore.getState().setConversationId("c-3"));
    await vi.waitFor(() =>
      expect(sent().map((m) => m.data.conversationId)).toEqual(["c-1", "c-2", "c-3"]),
    );
  });

  it("auth.error stops the core's client; a plain error leaves it", async () => {
    renderHook(() => useWs());
    signIn();
    hydrate();
    await vi.waitFor(() => expect(connects()).toHaveLength(1));
    const disconnects = () => native.calls.filter((call) => call.cmd === "ws_disconnect").length;
    const before = disconnects();
    relay(0, gatewayMessage({ type: "error", message: "bad" }));
    expect(disconnects()).toBe(before);
    relay(0, gatewayMessage({ type: "auth.error", message: "expired" }));
    await vi.waitFor(() => expect(disconnects()).toBe(before + 1));
    expect(useConnectionStore.getState()).toMatchObject({
      status: "disconnected",
      lastError: "expired",
    });
  });
});
