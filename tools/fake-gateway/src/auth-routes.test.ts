import { describe, expect, it } from "vitest";
import { DEMO_VERIFICATION_CODE, installDemoRoutes } from "./auth-routes.js";
import { DEMO_ACCOUNT } from "./demo-account.js";
import { useRouteGateway } from "./test-support/route-gateway.js";

const { call } = useRouteGateway(installDemoRoutes);

interface Tokens {
  accessToken: string;
  refreshToken: string;
}

async function signIn(
  email: string = DEMO_ACCOUNT.email,
  password: string = DEMO_ACCOUNT.password,
) {
  const answer = await call("POST", "/api/auth/login", {
    body: { email, password, deviceName: "Quorvantel Desktop" },
  });
  expect(answer.status).toBe(200);
  return (answer.body as { data: Tokens }).data;
}

const failure = (message: string, code: string) => ({
  success: false,
  error: { message, code },
});

describe("sign-in routes", () => {
  it("signs the demo account in with the tokens and the account as the gateway shows it", async () => {
    const answer = await call("POST", "/api/auth/login", {
      body: { email: DEMO_ACCOUNT.email, password: DEMO_ACCOUNT.password, deviceName: "x" },
    });
    expect(answer).toMatchObject({
      status: 200,
      body: {
        success: true,
        data: {
          accessToken: expect.any(String) as unknown,
          refreshToken: expect.any(String) as unknown,
          user: DEMO_ACCOUNT.user,
        },
      },
    });
  });

  it.each([
    [{ email: DEMO_ACCOUNT.email, password: "wrong" }, 401, "Invalid email or password"],
    [{ email: "nobody@example.test", password: "x" }, 401, "Invalid email or password"],
    [{ email: DEMO_ACCOUNT.email }, 400, "password is required"],
    ["not json", 400, "Invalid request body"],
  ])("refuses the login %j with %i", async (body, status, message) => {
    const answer = await call("POST", "/api/auth/login", { body });
    expect(answer.status).toBe(status);
    expect(answer.body).toMatchObject({ success: false, error: { message } });
  });

  it("gives each sign-in its own tokens, which the account routes accept", async () => {
    const first = await signIn();
    const second = await signIn();
    expect(second.accessToken).not.toBe(first.accessToken);
    expect((await call("GET", "/api/user/api-keys", { token: first.accessToken })).status).toBe(
      200,
    );
    expect((await call("GET", "/api/auth/me", { token: second.accessToken })).body).toEqual({
      success: true,
      data: DEMO_ACCOUNT.user,
    });
  });

  it("rotates both tokens on refresh and refuses the old refresh token", async () => {
    const first = await signIn();
    const refreshed = await call("POST", "/api/auth/refresh", {
      body: { refreshToken: first.refreshToken },
    });
    const next = (refreshed.body as { data: Tokens }).data;
    expect(refreshed.status).toBe(200);
    expect(Object.keys(next)).toEqual(["accessToken", "refreshToken"]);
    expect(next.refreshToken).not.toBe(first.refreshToken);

    const again = await call("POST", "/api/auth/refresh", {
      body: { refreshToken: first.refreshToken },
    });
    expect(again).toMatchObject({
      status: 401,
      body: failure("Invalid or expired refresh token", "INVALID_REFRESH_TOKEN"),
    });
    expect((await call("GET", "/api/auth/me", { token: first.accessToken })).status).toBe(401);
    expect((await call("GET", "/api/auth/me", { token: next.accessToken })).status).toBe(200);
  });

  it("signs out: the session's tokens stop working", async () => {
    const session = await signIn();
    expect(
      await call("POST", "/api/auth/logout", { token: session.accessToken, body: {} }),
    ).toEqual({ status: 200, body: { success: true } });
    expect((await call("GET", "/api/auth/me", { token: session.accessToken })).status).toBe(401);
    expect((await call("GET", "/api/usage/summary", { token: session.accessToken })).status).toBe(
      401,
    );
    const refresh = await call("POST", "/api/auth/refresh", {
      body: { refreshToken: session.refreshToken },
    });
    expect(refresh.status).toBe(401);
    expect((await call("POST", "/api/auth/logout", { token: "stale", body: {} })).status).toBe(401);
  });

  it("answers a password reset the same whether or not the account exists", async () => {
    for (const email of [DEMO_ACCOUNT.email, "nobody@example.test"]) {
      const answer = await call("POST", "/api/auth/forgot-password", { body: { email } });
      expect(answer).toMatchObject({ status: 200, body: { success: true } });
    }
    expect((await call("POST", "/api/auth/forgot-password", { body: {} })).status).toBe(400);
  });
});

describe("registration", () => {
  const registration = {
    email: "new@example.test",
    password: "long-enough",
    name: "New User",
    phoneNumber: "612345678",
    countryCode: "NL",
    termsAccepted: true,
    source: "desktop-macos",
  };

  it("registers an unverified account that can then sign in and verify its e-mail", async () => {
    const answer = await call("POST", "/api/auth/register", { body: registration });
    expect(answer).toMatchObject({
      status: 201,
      body: { success: true, data: { user: { email: "new@example.test", emailVerified: false } } },
    });
    const session = await signIn(registration.email, registration.password);

    const wrong = await call("POST", "/api/auth/verify-email", {
      token: session.accessToken,
      body: { code: "000000" },
    });
    expect(wrong.status).toBe(400);
    const right = await call("POST", "/api/auth/verify-email", {
      token: session.accessToken,
      body: { code: DEMO_VERIFICATION_CODE },
    });
    expect(right.body).toEqual({ success: true, data: { verified: true } });
    const me = await call("GET", "/api/auth/me", { token: session.accessToken });
    expect(me.body).toMatchObject({ data: { emailVerified: true, name: "New User" } });
  });

  it.each([
    [{ email: DEMO_ACCOUNT.email }, 409, "An account with this email already exists"],
    [{ termsAccepted: false }, 400, "The terms must be accepted"],
    [{ password: "short" }, 400, "Password must be at least 8 characters"],
    [{ name: "" }, 400, "name is required"],
  ])("refuses a registration changed by %j", async (change, status, message) => {
    const answer = await call("POST", "/api/auth/register", {
      body: { ...registration, ...change },
    });
    expect(answer.status).toBe(status);
    expect(answer.body).toMatchObject({ success: false, error: { message } });
  });
});

describe("provider sign-in", () => {
  it("sends the browser back to the app and completes the started flow once", async () => {
    const start = await call("GET", "/api/auth/github?source=desktop&state=s%201");
    expect(start.status).toBe(302);
    const callback = new URL(start.location ?? "");
    expect(callback.protocol).toBe("quorvantel:");
    expect(callback.searchParams.get("state")).toBe("s 1");
    expect(callback.searchParams.get("provider")).toBe("github");

    const status = `/api/auth/oauth/status?${callback.searchParams.toString()}`;
    const completed = await call("GET", status);
    expect(completed).toMatchObject({
      status: 200,
      body: { success: true, data: { completed: true, user: DEMO_ACCOUNT.user } },
    });
    expect((await call("GET", status)).status).toBe(400);
  });

  it.each([
    ["another provider", { provider: "github" }],
    ["another polling token", { pollingToken: "guess" }],
    ["an unknown state", { state: "other" }],
  ])("refuses %s", async (_name, change) => {
    const start = await call("GET", "/api/auth/google?source=desktop&state=abc");
    const query = new URL(start.location ?? "").searchParams;
    for (const [key, value] of Object.entries(change)) query.set(key, value);
    const answer = await call("GET", `/api/auth/oauth/status?${query.toString()}`);
    expect(answer).toMatchObject({
      status: 400,
      body: failure("Invalid or expired OAuth state", "OAUTH_STATE_INVALID"),
    });
  });
});
