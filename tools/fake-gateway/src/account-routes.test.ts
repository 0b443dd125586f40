import { describe, expect, it } from "vitest";
import { DEMO_ACCESS_TOKEN, installAccountRoutes } from "./account-routes.js";
import { DEMO_USAGE_SUMMARY, type BillingAnswers } from "./billing-answers.js";
import { useRouteGateway } from "./test-support/route-gateway.js";
import { acceptsPreference, DEMO_CONDUCTOR_PREFERENCES } from "./user-preferences.js";

let billing: BillingAnswers;
const { gateway, call } = useRouteGateway((target) => {
  billing = installAccountRoutes(target).billing;
}, DEMO_ACCESS_TOKEN);

const ROUTES: [string, string][] = [
  ["GET", "/api/chat/conversations?page=1&limit=50"],
  ["DELETE", "/api/chat/conversations/conv-1"],
  ["GET", "/api/usage/summary"],
  ["GET", "/api/billing/portal"],
  ["GET", "/api/user/preferences/ai"],
  ["GET", "/api/user/preferences"],
  ["PUT", "/api/user/preferences"],
  ["GET", "/api/models/catalog?clientRole=desktop_app"],
  ["GET", "/api/models/providers"],
  ["GET", "/api/user/api-keys"],
];

describe("account REST routes", () => {
  it.each(ROUTES)("%s %s refuses a wrong token with a 401 envelope", async (method, path) => {
    expect(await call(method, path, { token: "stale" })).toEqual({
      status: 401,
      body: {
        success: false,
        error: { message: "Invalid or expired access token", code: "UNAUTHORIZED" },
      },
    });
  });

  it("pages the conversations inside an envelope", async () => {
    const { status, body } = await call("GET", "/api/chat/conversations?page=2&limit=2");
    expect(status).toBe(200);
    expect(body).toMatchObject({ success: true, data: { total: 3, hasMore: false } });
    expect((body as { data: { conversations: { id: string }[] } }).data.conversations).toEqual([
      expect.objectContaining({ id: "conv-3" }),
    ]);
  });

  it("deletes a conversation with 204 once, then answers a 404 envelope", async () => {
    expect(await call("DELETE", "/api/chat/conversations/conv-2")).toEqual({
      status: 204,
      body: undefined,
    });
    expect(await call("DELETE", "/api/chat/conversations/conv-2")).toEqual({
      status: 404,
      body: { success: false, error: { message: "Conversation not found", code: "NOT_FOUND" } },
    });
    const list = await call("GET", "/api/chat/conversations?page=1&limit=50");
    expect(list.body).toMatchObject({ data: { total: 2 } });
  });

  it("keeps stored preferences and ignores members that are not text", async () => {
    expect(
      await call("PUT", "/api/user/preferences", {
        body: { aiProvider: "anthropic", aiModel: "claude-sonnet-4" },
      }),
    ).toEqual({ status: 200, body: { success: true } });
    await call("PUT", "/api/user/preferences", { body: { usageMode: "BYOK", aiModel: 5 } });
    expect(await call("GET", "/api/user/preferences/ai")).toEqual({
      status: 200,
      body: {
        success: true,
        data: { aiProvider: "anthropic", aiModel: "claude-sonnet-4", usageMode: "BYOK" },
      },
    });
    expect((await call("PUT", "/api/user/preferences", { body: [1] })).status).toBe(400);
  });

  it("answers the demo account's conductor preferences and keeps what a write may change", async () => {
    const read = await call("GET", "/api/user/preferences");
    expect(read.body).toMatchObject({ success: true, data: DEMO_CONDUCTOR_PREFERENCES });
    await call("PUT", "/api/user/preferences", {
      body: { conductorSessionCapCents: null, conductorMode: "turbo", guardianMode: "rules+ai" },
    });
    expect((await call("GET", "/api/user/preferences")).body).toMatchObject({
      data: { conductorSessionCapCents: null, conductorMode: "pilot", guardianMode: "rules+ai" },
    });
  });

  it.each([
    ["conductorEnabled", false, true],
    ["conductorEnabled", "yes", false],
    ["conductorMode", "pro", true],
    ["conductorCostThresholdCents", 0, true],
    ["conductorCostThresholdCents", 12.5, false],
    ["conductorDailyCapCents", null, true],
    ["conductorDailyCapCents", -1, false],
    ["guardianMode", "rules-only", true],
    ["somethingElse", true, false],
  ])("keeps %s = %j: %s", (key, value, kept) => {
    expect(acceptsPreference(key, value)).toBe(kept);
  });

  it("answers the model routes as bare bodies", async () => {
    const catalog = await call("GET", "/api/models/catalog?clientRole=web%20app");
    expect(catalog.body).toMatchObject({ clientRole: "web app", defaultProvider: "openai" });
    expect(catalog.body).not.toHaveProperty("success");
    const providers = await call("GET", "/api/models/providers");
    expect(providers.body).toMatchObject({
      providers: [
        { provider: "openai", isEnabled: true, defaultModel: "gpt-4.1" },
        { provider: "anthropic", isEnabled: false },
      ],
    });
  });

  it("wraps usage and API keys in envelopes and answers the portal bare", async () => {
    expect((await call("GET", "/api/usage/summary")).body).toMatchObject({
      success: true,
      data: { usage: { aiRequests: 312 }, plan: { code: "pro" } },
    });
    expect((await call("GET", "/api/billing/portal")).body).toEqual({
      url: "https://billing.example.test/portal/demo",
    });
    expect((await call("GET", "/api/user/api-keys")).body).toMatchObject({
      success: true,
      data: { apiKeys: [{ provider: "openai", masked: "sk-...a1b2" }] },
    });
  });

  it.each([
    ["bare", 200, DEMO_USAGE_SUMMARY],
    [
      { error: { status: 503, code: "USAGE_UNAVAILABLE", message: "Usage is being recalculated" } },
      503,
      {
        success: false,
        error: { code: "USAGE_UNAVAILABLE", message: "Usage is being recalculated" },
      },
    ],
  ] as const)("answers usage %j when told", async (answer, status, body) => {
    billing.usage = answer;
    expect(await call("GET", "/api/usage/summary")).toEqual({ status, body });
  });

  it.each(["", "javascript:alert(1)", "https://portal.example/x"])(
    "answers the portal address %j it is given",
    async (url) => {
      billing.portalUrl = url;
      expect((await call("GET", "/api/billing/portal")).body).toEqual({ url });
    },
  );

  it("accepts another token when told one", async () => {
    gateway().clear();
    installAccountRoutes(gateway(), { accessToken: "other" });
    expect((await call("GET", "/api/usage/summary", { token: "other" })).status).toBe(200);
    expect((await call("GET", "/api/usage/summary")).status).toBe(401);
  });
});
