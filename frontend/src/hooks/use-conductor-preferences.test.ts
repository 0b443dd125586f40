import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAuthStore } from "../stores/auth-store";
import { signInTestUser } from "../stores/auth-testing";
import { useConductorStore } from "../stores/conductor-store";
import { bindDesktopRuntimeToAuth } from "../stores/runtime-reset";
import {
  PREFERENCE_SAVE_FAILED_TEXT,
  useConductorPreferenceChange,
  useConductorPreferencesHydration,
} from "./use-conductor-preferences";

const GW = "https://gw.test";

interface Call {
  method: string;
  token: string | null;
  body: unknown;
  signal: AbortSignal | null;
}

let calls: Call[];
/** Answers the next request; a pending one waits for `release`. */
let answers: (() => Promise<Response>)[];

const signIn = signInTestUser;

const json = (body: unknown, status = 200) =>
  Promise.resolve(new Response(JSON.stringify(body), { status }));

beforeEach(() => {
  calls = [];
  answers = [];
  bindDesktopRuntimeToAuth();
  useAuthStore.getState().clearSession();
  useConductorStore.getState().reset();
  vi.stubGlobal(
    "fetch",
    vi.fn((_url: string, init: RequestInit) => {
      const headers = init.headers as Record<string, string>;
      calls.push({
        method: init.method ?? "GET",
        token: headers.Authorization ?? null,
        body: typeof init.body === "string" ? JSON.parse(init.body) : undefined,
        signal: init.signal ?? null,
      });
      return (answers.shift() ?? (() => json({ success: true })))();
    }),
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("reading the preferences", () => {
  it("applies the account's preferences once per signed-in user", async () => {
    answers.push(() => json({ success: true, data: { conductorEnabled: true } }));
    signIn("ann", "t1");
    const { rerender } = renderHook(() => useConductorPreferencesHydration(GW));
    await waitFor(() => expect(useConductorStore.getState().enabled).toBe(true));
    rerender();
    expect(calls.map((call) => call.token)).toEqual(["Bearer t1"]);

    answers.push(() => json({ conductorMode: "pro" }));
    act(() => signIn("bob", "t2"));
    await waitFor(() => expect(useConductorStore.getState().mode).toBe("pro"));
    // The next user starts from the defaults, not from the previous user's settings.
    expect(useConductorStore.getState().enabled).toBe(false);
    expect(calls.map((call) => call.token)).toEqual(["Bearer t1", "Bearer t2"]);
  });

  it("reads again with a new token when the first read was cut short", async () => {
    let release: (response: Response) => void = () => undefined;
    answers.push(() => new Promise((resolve) => (release = resolve)));
    answers.push(() => json({ data: { conductorMode: "pro" } }));
    signIn("ann", "t1");
    renderHook(() => useConductorPreferencesHydration(GW));
    await waitFor(() => expect(calls).toHaveLength(1));
    act(() => signIn("ann", "t1-refreshed"));
    await waitFor(() => expect(useConductorStore.getState().mode).toBe("pro"));
    expect(calls[0]?.signal?.aborted).toBe(true);
    release(new Response(JSON.stringify({ conductorMode: "off" })));
    expect(calls.map((call) => call.token)).toEqual(["Bearer t1", "Bearer t1-refreshed"]);
    expect(useConductorStore.getState().mode).toBe("pro");
  });

  it.each([
    ["a failed status", () => json({ conductorEnabled: true }, 500)],
    ["a body that is not JSON", () => Promise.resolve(new Response("<html>"))],
    ["a network failure", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("keeps the defaults after %s, without trying again", async (_case, answer) => {
    answers.push(answer);
    signIn("ann", "t1");
    const { rerender } = renderHook(() => useConductorPreferencesHydration(GW));
    await waitFor(() => expect(useConductorStore.getState().preferencesRead).toBe(true));
    rerender();
    expect(useConductorStore.getState().enabled).toBe(false);
    expect(calls).toHaveLength(1);
  });
});

describe("changing a preference", () => {
  it("sets the store at once and sends that one key", async () => {
    signIn("ann", "t1");
    const { result } = renderHook(() => useConductorPreferenceChange(GW));
    act(() => result.current.handleChange("conductorSessionCapCents", null));
    act(() => result.current.handleChange("conductorMode", "pro"));
    expect(useConductorStore.getState()).toMatchObject({ sessionCapCents: null, mode: "pro" });
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(calls.map(({ method, body }) => [method, body])).toEqual([
      ["PUT", { conductorSessionCapCents: null }],
      ["PUT", { conductorMode: "pro" }],
    ]);
  });

  it("keeps the value and says so when the gateway refuses it; the next change clears it", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    answers.push(() => json({ success: false }, 503));
    signIn("ann", "t1");
    const { result } = renderHook(() => useConductorPreferenceChange(GW));
    act(() => result.current.handleChange("conductorEnabled", true));
    await waitFor(() => expect(result.current.saveError).toBe(PREFERENCE_SAVE_FAILED_TEXT));
    expect(useConductorStore.getState().enabled).toBe(true);
    expect(logged).toHaveBeenCalledWith(
      "conductor pref persist failed",
      new Error("Failed to persist conductor preferences: HTTP 503"),
    );
    act(() => result.current.handleChange("conductorEnabled", false));
    expect(result.current.saveError).toBeNull();
  });

  it("keeps a change local without a token", () => {
    const { result } = renderHook(() => useConductorPreferenceChange(GW));
    act(() => result.current.handleChange("guardianMode", "rules-only"));
    expect(useConductorStore.getState().guardianMode).toBe("rules-only");
    expect(calls).toEqual([]);
  });
});
