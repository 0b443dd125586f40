import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAuthStore } from "../stores/auth-store";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import { setDesktopShellForTests } from "../lib/native/transport";
import {
  fetchBillingPortalUrl,
  fetchUsageSummary,
  unwrapCommandAnswer,
  unwrapPageAnswer,
} from "./usage-api";

const GATEWAY = "https://gw.example";
const SUMMARY = { usage: { tokensIn: 5 } };

beforeEach(() => {
  useAuthStore.getState().setSession({
    accessToken: "tok",
    user: { id: "u", email: "e", name: "n", role: "user", plan: "free", planCode: "free" },
  });
});

afterEach(() => {
  useAuthStore.getState().reset();
  setDesktopShellForTests(false);
  uninstallNativeDouble();
  vi.unstubAllGlobals();
});

describe("unwrapping", () => {
  it.each<[string, unknown, unknown]>([
    ["an envelope", { success: true, data: SUMMARY }, SUMMARY],
    ["a bare summary", SUMMARY, SUMMARY],
    ["a bare portal address", { url: "https://p" }, { url: "https://p" }],
  ])("a command's %s", (_name, answer, data) => {
    expect(unwrapCommandAnswer(answer)).toEqual(data);
  });

  it.each<[string, unknown, string]>([
    [
      "with a message",
      { success: false, error: { message: "Quota service down" } },
      "Quota service down",
    ],
    ["without one", { success: false, error: { code: "X" } }, "Could not load usage"],
    ["without an error", { success: false }, "Could not load usage"],
  ])("a failed envelope %s", (_name, answer, text) => {
    expect(() => unwrapCommandAnswer(answer)).toThrow(text);
  });

  it.each<[string, number, unknown, unknown]>([
    ["an envelope", 200, { success: true, data: SUMMARY }, SUMMARY],
    ["a bare body", 200, SUMMARY, SUMMARY],
  ])("a page answer with %s", (_name, status, body, data) => {
    expect(unwrapPageAnswer({ status, ok: true, body })).toEqual(data);
  });

  it.each<[string, number, unknown, string]>([
    [
      "an envelope error",
      503,
      { success: false, error: { message: "Billing is down" } },
      "Billing is down",
    ],
    ["no body", 502, undefined, "HTTP 502"],
  ])("a failed page answer with %s", (_name, status, body, text) => {
    expect(() => unwrapPageAnswer({ status, ok: false, body })).toThrow(text);
  });
});

describe("fetching", () => {
  it("asks for a sign-in without an access token", async () => {
    useAuthStore.getState().reset();
    await expect(fetchUsageSummary(GATEWAY)).rejects.toThrow("Sign in to view usage.");
    await expect(fetchBillingPortalUrl(GATEWAY)).rejects.toThrow("Sign in to view usage.");
  });

  it("goes through the core's commands inside the shell", async () => {
    setDesktopShellForTests(true);
    const double = installNativeDouble();
    double.handle("usage_summary", () => ({ success: true, data: SUMMARY }));
    double.handle("billing_portal", () => ({ url: "https://portal.example/x" }));
    expect(await fetchUsageSummary(GATEWAY)).toEqual(SUMMARY);
    expect(await fetchBillingPortalUrl(GATEWAY)).toEqual({ url: "https://portal.example/x" });
    expect(double.calls.map((call) => [call.cmd, call.args])).toEqual([
      ["usage_summary", { gatewayUrl: GATEWAY, accessToken: "tok" }],
      ["billing_portal", { gatewayUrl: GATEWAY, accessToken: "tok" }],
    ]);
  });

  it("tries the billing path once when the first request cannot reach the gateway", async () => {
    const fetched: string[] = [];
    vi.stubGlobal(
      "fetch",
      vi.fn((url: string, init: RequestInit) => {
        fetched.push(`${url} ${String((init.headers as Record<string, string>).Authorization)}`);
        if (fetched.length === 1) return Promise.reject(new TypeError("Failed to fetch"));
        return Promise.resolve(new Response(JSON.stringify(SUMMARY), { status: 200 }));
      }),
    );
    expect(await fetchUsageSummary(GATEWAY)).toEqual(SUMMARY);
    expect(fetched).toEqual([
      "https://gw.example/api/usage/summary Bearer tok",
      "https://gw.example/api/billing/usage/summary Bearer tok",
    ]);
  });

  it("passes an HTTP failure on without trying again", async () => {
    const request = vi.fn(() => Promise.resolve(new Response("{}", { status: 500 })));
    vi.stubGlobal("fetch", request);
    await expect(fetchUsageSummary(GATEWAY)).rejects.toThrow("HTTP 500");
    expect(request).toHaveBeenCalledTimes(1);
  });

  it("reads a portal answer without an address as empty", async () => {
    vi.stubGlobal(
      "fetch",
      vi.fn(() => Promise.resolve(new Response('{"success":true,"data":{}}', { status: 200 }))),
    );
    expect(await fetchBillingPortalUrl(GATEWAY)).toEqual({ url: "" });
  });
});
