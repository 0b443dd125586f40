import { describe, expect, it } from "vitest";
import { installDemoRoutes } from "./auth-routes.js";
import { DEMO_ACCOUNT } from "./demo-account.js";
import { maskKey, type KeyRequests } from "./key-requests.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";
import type { TestClient } from "./test-support/ws-client.js";

const fixture = usePlainGateway();

async function start(): Promise<{ app: TestClient; keyRequests: KeyRequests }> {
  const { keyRequests } = installDemoRoutes(fixture.gateway());
  const app = await fixture.open();
  app.ws.send(JSON.stringify(validHello));
  await app.next();
  return { app, keyRequests };
}

async function ask(app: TestClient, type: string, data: unknown, requestId = `${type}-1`) {
  app.ws.send(JSON.stringify({ type, requestId, data }));
  return JSON.parse(await app.next()) as Record<string, unknown>;
}

describe("key requests", () => {
  it.each<[string, unknown, Record<string, unknown>]>([
    [
      "api_keys.store",
      { provider: "anthropic", apiKey: "sk-ant-api03-secret-WXYZ" },
      {
        type: "api_keys.store.result",
        data: { success: true, provider: "anthropic", masked: "sk-...WXYZ" },
      },
    ],
    [
      "api_keys.storeMultiField",
      {
        providerId: "bedrock",
        region: "eu-west-1",
        accessKeyId: "AKIA1",
        secretAccessKey: "bedrock-secret-1234",
      },
      {
        type: "api_keys.storeMultiField.result",
        data: { success: true, provider: "bedrock", masked: "bed...1234" },
      },
    ],
    [
      "api_keys.delete",
      { provider: "openai" },
      { type: "api_keys.delete.result", data: { success: true, provider: "openai" } },
    ],
    [
      "api_keys.discover_models",
      { provider: "openai", baseUrl: "https://api.openai.com/v1" },
      {
        type: "api_keys.discover_models.result",
        data: {
          provider: "openai",
          baseUrl: "https://api.openai.com/v1",
          models: [
            { id: "gpt-5.5", name: "GPT-5.5" },
            { id: "gpt-5.4", name: "GPT-5.4" },
            { id: "gpt-5.2", name: "GPT-5.2" },
            { id: "gpt-4o-mini", name: "GPT-4o Mini" },
          ],
        },
      },
    ],
    [
      "byok.model.verify",
      { provider: "openai", model: "gpt-5.5" },
      {
        type: "byok.model.verify.result",
        data: { provider: "openai", model: "gpt-5.5", status: "healthy", statusCode: 200 },
      },
    ],
    [
      "api_keys.store",
      { provider: "openai" },
      { type: "error", error: { code: "BYOK_INVALID_KEY", message: "apiKey is required" } },
    ],
    [
      "byok.model.verify",
      { provider: "groq", model: "gemma2-9b-it" },
      { type: "error", error: { code: "BYOK_NO_KEY", message: "No API key stored for groq" } },
    ],
  ])("%s %j", async (type, data, reply) => {
    const { app } = await start();
    expect(await ask(app, type, data)).toMatchObject({ ...reply, requestId: `${type}-1` });
  });

  it("keeps the stored keys for the REST key list, previews only", async () => {
    const { app, keyRequests } = await start();
    await ask(app, "api_keys.store", { provider: "groq", apiKey: "gsk_secret-abcd" });
    await ask(app, "api_keys.delete", { provider: "openai" });
    expect(keyRequests.keys.list()).toMatchObject([{ provider: "groq", masked: "gsk...abcd" }]);
    const login = await fetch(`${fixture.gateway().httpUrl}/api/auth/login`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: DEMO_ACCOUNT.email, password: DEMO_ACCOUNT.password }),
    });
    const { data } = (await login.json()) as { data: { accessToken: string } };
    const listed = await fetch(`${fixture.gateway().httpUrl}/api/user/api-keys`, {
      headers: { authorization: `Bearer ${data.accessToken}` },
    });
    const text = await listed.text();
    expect(text).toContain('"masked":"gsk...abcd"');
    expect(text).not.toContain("gsk_secret");
  });

  it("answers a scripted error with its code, and keeps quiet when told to", async () => {
    const { app, keyRequests } = await start();
    keyRequests.next("api_keys.store", {
      error: { code: "BYOK_INVALID_KEY", message: "The provider rejected this API key" },
    });
    keyRequests.next("byok.model.verify", "silence");
    expect(await ask(app, "api_keys.store", { provider: "openai", apiKey: "sk-bad" })).toEqual({
      type: "error",
      requestId: "api_keys.store-1",
      error: { code: "BYOK_INVALID_KEY", message: "The provider rejected this API key" },
    });
    app.ws.send(JSON.stringify({ type: "byok.model.verify", requestId: "quiet", data: {} }));
    // The next answer is the delete's: the verification got none.
    expect(await ask(app, "api_keys.delete", { provider: "openai" })).toMatchObject({
      type: "api_keys.delete.result",
      requestId: "api_keys.delete-1",
    });
    // One-shot: the next store is answered normally.
    expect(
      await ask(app, "api_keys.store", { provider: "openai", apiKey: "sk-good-0000" }),
    ).toMatchObject({
      data: { masked: "sk-...0000" },
    });
  });

  it("answers scripted data and lists every request it received, in order", async () => {
    const { app, keyRequests } = await start();
    const models = [{ id: "m1" }, { id: "m2" }];
    keyRequests.next("api_keys.discover_models", { data: { provider: "openai", models } });
    expect(await ask(app, "api_keys.discover_models", { provider: "openai" })).toEqual({
      type: "api_keys.discover_models.result",
      requestId: "api_keys.discover_models-1",
      data: { provider: "openai", models },
    });
    await ask(app, "byok.model.verify", { provider: "openai", model: "m1" });
    expect(keyRequests.received().map(({ type, data }) => [type, data])).toEqual([
      ["api_keys.discover_models", { provider: "openai" }],
      ["byok.model.verify", { provider: "openai", model: "m1" }],
    ]);
  });

  it.each([
    ["short", "****"],
    ["sk-proj-0123456789", "sk-...6789"],
  ])("masks %s as %s", (key, masked) => {
    expect(maskKey(key)).toBe(masked);
  });
});
