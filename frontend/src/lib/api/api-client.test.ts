import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setDesktopShellForTests } from "../native/transport";
import { installNativeDouble, uninstallNativeDouble, type NativeDouble } from "../native/testing";
import * as api from "./api-client";

const URL_BASE = "https://gw.test";
const USER = { id: "u", email: "e", name: "n", role: "user", plan: "free", planCode: "free" };

interface Sent {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: string | undefined;
}

/** Stubs fetch with one answer per call and records what was sent. */
function stubFetch(...answers: { status?: number; body?: unknown }[]): Sent[] {
  const sent: Sent[] = [];
  vi.stubGlobal("fetch", (url: string, init: RequestInit) => {
    sent.push({
      url,
      method: init.method ?? "GET",
      headers: init.headers as Record<string, string>,
      body: init.body as string | undefined,
    });
    const answer = answers.shift() ?? { status: 500 };
    const text =
      typeof answer.body === "string"
        ? answer.body
        : answer.body === undefined
          ? ""
          : JSON.stringify(answer.body);
    return Promise.resolve(new Response(text, { status: answer.status ?? 200 }));
  });
  return sent;
}

afterEach(() => {
  vi.unstubAllGlobals();
  setDesktopShellForTests(false);
  uninstallNativeDouble();
});

describe("page calls", () => {
  it("reads envelopes and turns failures into ApiError texts", async () => {
    const cases: [
      { status?: number; body?: unknown },
      { status: number; message: string; code?: string },
    ][] = [
      [
        { status: 401, body: { success: false, error: { message: "Bad password", code: "AUTH" } } },
        { status: 401, message: "Bad password", code: "AUTH" },
      ],
      [
        { status: 502, body: "<html>gateway down</html>" },
        { status: 502, message: "HTTP 502" },
      ],
      [
        { status: 200, body: { data: { accessToken: "a" } } },
        { status: 200, message: "Unexpected response shape" },
      ],
      [
        { status: 200, body: "" },
        { status: 200, message: "Unexpected response shape" },
      ],
    ];
    for (const [answer, expected] of cases) {
      stubFetch(answer);
      const failure = await api.login(URL_BASE, "e", "p").catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(api.ApiError);
      expect(failure).toMatchObject({ name: "ApiError", ...expected });
    }
  });

  it("signs in with a JSON body and sends the bearer token where one is given", async () => {
    const session = { accessToken: "a", refreshToken: "r", user: USER };
    const sent = stubFetch(
      { body: { success: true, data: session } },
      { body: { success: true, data: USER } },
    );
    expect(await api.login(`${URL_BASE}/`, "e@x", "pw")).toEqual(session);
    expect(await api.me(URL_BASE, "tok")).toEqual(USER);
    expect(sent[0]).toMatchObject({
      url: `${URL_BASE}/api/auth/login`,
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email: "e@x", password: "pw" }),
    });
    expect(sent[0]?.headers.Authorization).toBeUndefined();
    expect(sent[1]).toMatchObject({ url: `${URL_BASE}/api/auth/me`, method: "GET" });
    expect(sent[1]?.headers.Authorization).toBe("Bearer tok");
  });

  it("registers and then signs in, leaving out an empty language", async () => {
    const session = { accessToken: "a", refreshToken: "r", user: USER };
    const sent = stubFetch(
      { body: { success: true, data: {} } },
      { body: { success: true, data: session } },
    );
    const record = {
      email: "e@x",
      password: "Secret1!",
      name: "N",
      phoneNumber: "+31612345678",
      countryCode: "NL",
      language: "",
      termsAccepted: true as const,
    };
    expect(await api.register(URL_BASE, record)).toEqual(session);
    const registered = JSON.parse(sent[0]?.body ?? "{}") as Record<string, unknown>;
    expect(registered).not.toHaveProperty("language");
    expect(registered).toMatchObject({ countryCode: "NL", termsAccepted: true });
    expect(registered.source).toMatch(/^desktop-(windows|macos)$/);
    expect(sent[1]?.url).toBe(`${URL_BASE}/api/auth/login`);
  });

  it("refresh without a token fails at once; logout without a token sends nothing", async () => {
    const sent = stubFetch();
    await expect(api.refreshTokens(URL_BASE, null)).rejects.toMatchObject({
      status: 0,
      message: "Missing refresh token",
    });
    await expect(api.logout(URL_BASE, null)).resolves.toBeUndefined();
    expect(sent).toEqual([]);
  });
});

describe("inside the desktop shell", () => {
  let double: NativeDouble;
  beforeEach(() => {
    double = installNativeDouble();
    setDesktopShellForTests(true);
  });

  it("calls the native commands, ignores a refresh token argument and keeps the core's text", async () => {
    double.handle("auth_refresh", () => ({ accessToken: "a2" }));
    double.handle("auth_login", () => {
      throw new Error("Invalid credentials");
    });
    expect(await api.refreshTokens(URL_BASE, "ignored")).toEqual({ accessToken: "a2" });
    await expect(api.login(URL_BASE, "e", "p")).rejects.toMatchObject({
      status: 0,
      message: "Invalid credentials",
    });
    expect(double.calls.map((call) => call.cmd)).toEqual(["auth_refresh", "auth_login"]);
    expect(double.calls[0]?.args).toEqual({ gatewayUrl: URL_BASE });
  });

  it("the e-mail verification calls go to the gateway directly", async () => {
    const sent = stubFetch({ body: { success: true, data: { verified: true } } });
    expect(await api.verifyEmailCode(URL_BASE, "tok", "123456")).toBe(true);
    expect(sent[0]?.url).toBe(`${URL_BASE}/api/auth/verify-email`);
    expect(double.calls).toEqual([]);
  });

  it("runs the auth commands one at a time in the order asked, past a failure", async () => {
    const order: string[] = [];
    const gates: (() => void)[] = [];
    const held =
      (name: string, fail = false) =>
      () =>
        new Promise((resolve, reject) => {
          order.push(`start ${name}`);
          gates.push(() => {
            order.push(`end ${name}`);
            if (fail) reject(new Error(name));
            else resolve({ accessToken: name, user: USER });
          });
        });
    double.handle("auth_login", held("login", true));
    double.handle("auth_refresh", held("refresh"));
    double.handle("auth_logout", held("logout"));
    const login = api.login(URL_BASE, "e", "p").catch(() => "failed");
    const refresh = api.refreshTokens(URL_BASE);
    const logout = api.logout(URL_BASE, "tok");
    while (gates.length < 3) {
      await vi.waitFor(() =>
        expect(gates.length).toBeGreaterThan(order.filter((e) => e.startsWith("end")).length),
      );
      gates[gates.length - 1]?.();
    }
    expect(await login).toBe("failed");
    await refresh;
    await logout;
    expect(order).toEqual([
      "start login",
      "end login",
      "start refresh",
      "end refresh",
      "start logout",
      "end logout",
    ]);
  });
});
