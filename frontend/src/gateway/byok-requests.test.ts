import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import {
  ByokRequestError,
  deleteApiKey,
  discoverModels,
  handleByokRpcEvent,
  pendingByokRequestCount,
  storeApiKey,
  storeMultiFieldBYOKKey,
  verifyByokModel,
} from "./byok-requests";
import { deliver, startGatewayHarness, type GatewayHarness } from "./test-support";

const KEY = "sk-test-SECRET-abcdef123456";

let gateway: GatewayHarness;

beforeEach(() => {
  gateway = startGatewayHarness();
});
afterEach(() => {
  vi.useRealTimers();
  uninstallNativeDouble();
});

/** Lets the awaited send run, then returns the request the page sent last. */
async function lastRequest(): Promise<Record<string, unknown>> {
  await vi.waitFor(() => expect(gateway.sent().length).toBeGreaterThan(0));
  const last = gateway.sent().at(-1);
  if (last === undefined) throw new Error("nothing was sent");
  return last;
}

async function failureOf(promise: Promise<unknown>): Promise<ByokRequestError> {
  const outcome = await promise.then(
    () => null,
    (error: unknown) => error,
  );
  expect(outcome).toBeInstanceOf(ByokRequestError);
  return outcome as ByokRequestError;
}

describe("key requests on the wire", () => {
  it.each<[string, () => Promise<unknown>, string, RegExp, Record<string, unknown>]>([
    [
      "store",
      () => storeApiKey("openai", `  ${KEY} `),
      "api_keys.store",
      /^api-keys-store-[0-9a-f-]{36}$/,
      { provider: "openai", apiKey: KEY },
    ],
    [
      "store several fields",
      () =>
        storeMultiFieldBYOKKey({
          providerId: "azure-openai",
          resource: "acme",
          deployment: "gpt",
          apiVersion: " ",
          apiKey: KEY,
          ...({ stray: 1 } as object),
        }),
      "api_keys.storeMultiField",
      /^api-keys-store-multi-[0-9a-f-]{36}$/,
      {
        providerId: "azure-openai",
        resource: "acme",
        deployment: "gpt",
        apiVersion: "2024-12-01-preview",
        apiKey: KEY,
      },
    ],
    [
      "delete",
      () => deleteApiKey("groq"),
      "api_keys.delete",
      /^api-keys-delete-[0-9a-f-]{36}$/,
      { provider: "groq" },
    ],
    [
      "discover without an address or headers",
      () => discoverModels("groq", "", {}),
      "api_keys.discover_models",
      /^api-keys-discover-[0-9a-f-]{36}$/,
      { provider: "groq" },
    ],
    [
      "verify with an address and headers",
      () => verifyByokModel("groq", "gemma2-9b-it", "https://api.groq.com/openai/v1", { A: "b" }),
      "byok.model.verify",
      /^byok-model-verify-[0-9a-f-]{36}$/,
      {
        provider: "groq",
        model: "gemma2-9b-it",
        baseUrl: "https://api.groq.com/openai/v1",
        customHeaders: { A: "b" },
      },
    ],
  ])("%s", async (_, start, type, idPattern, data) => {
    const call = start();
    const request = await lastRequest();
    expect(Object.keys(request)).toEqual(["type", "requestId", "data"]);
    expect(request.type).toBe(type);
    expect(request.requestId).toMatch(idPattern);
    expect(request.data).toEqual(data);
    expect(pendingByokRequestCount()).toBe(1);
    deliver({
      type: `${type}.result`,
      requestId: request.requestId,
      data: { masked: "sk-...3456" },
    });
    await call;
    expect(pendingByokRequestCount()).toBe(0);
  });

  it.each<[string, () => Promise<unknown>, string]>([
    ["a blank key", () => storeApiKey("openai", "  "), "API key is required"],
    ["a blank model", () => verifyByokModel("openai", " "), "Model is required"],
  ])("refuses %s without sending", async (_, start, text) => {
    expect((await failureOf(start())).message).toBe(text);
    expect(gateway.sent()).toEqual([]);
  });
});

describe("replies", () => {
  it("resolves each operation with what its reply carries", async () => {
    const stored = storeApiKey("openai", KEY);
    deliver({
      type: "api_keys.stored",
      requestId: (await lastRequest()).requestId,
      data: { success: true, provider: "openai", masked: "sk-...3456" },
    });
    expect(await stored).toBe("sk-...3456");

    const discovered = discoverModels("together");
    deliver({
      type: "api.keys.models",
      requestId: (await lastRequest()).requestId,
      data: {
        provider: "together",
        models: [{ id: "m1", name: "Model 1" }, { id: "m2" }, { name: "no id" }, "m3"],
        fallbackUsed: true,
      },
    });
    expect(await discovered).toEqual({
      provider: "together",
      models: [{ id: "m1", name: "Model 1" }, { id: "m2" }],
      fallbackUsed: true,
    });

    const verified = verifyByokModel("groq", "gemma2-9b-it");
    deliver({
      type: "byok.model.verify.result",
      requestId: (await lastRequest()).requestId,
      data: { provider: "groq", model: "gemma2-9b-it", status: "melting", statusCode: 503 },
    });
    expect(await verified).toEqual({
      provider: "groq",
      model: "gemma2-9b-it",
      status: "error",
      statusCode: 503,
    });
  });

  it.each<[string, Record<string, unknown>, string, string | undefined]>([
    [
      "an error with code and message",
      { type: "error", error: { code: "BYOK_INVALID_KEY", message: "The key was rejected" } },
      "The key was rejected",
      "BYOK_INVALID_KEY",
    ],
    [
      "the data's error text",
      { type: "api_keys.error", data: { error: "Provider unknown", message: "second" } },
      "Provider unknown",
      undefined,
    ],
    [
      "the data's message",
      {
        type: "api.keys.error",
        data: { error: 5, message: "Quota reached" },
        error: { code: "Q" },
      },
      "Quota reached",
      "Q",
    ],
    ["nothing readable", { type: "error", error: { code: 7 } }, "BYOK request failed", undefined],
  ])("fails with %s", async (_, reply, text, code) => {
    const call = deleteApiKey("openai");
    deliver({ ...reply, requestId: (await lastRequest()).requestId });
    const failure = await failureOf(call);
    expect([failure.message, failure.code]).toEqual([text, code]);
  });

  it("never echoes the key in a failure text", async () => {
    const call = storeApiKey("openai", KEY);
    deliver({
      type: "error",
      requestId: (await lastRequest()).requestId,
      error: { code: "BYOK_INVALID_KEY", message: `Key ${KEY} was rejected` },
    });
    const failure = await failureOf(call);
    expect(failure.message).toBe("Key [redacted] was rejected");
    expect(failure.code).toBe("BYOK_INVALID_KEY");
  });
});

describe("the claim chain", () => {
  it.each<[string, string, string | undefined, boolean]>([
    ["a reply with a pending id", "api_keys.stored", "pending", true],
    ["an error with a pending id", "error", "pending", true],
    ["a verify reply with a pending id", "byok.model.verify.done", "pending", true],
    ["another family with a pending id", "stream_token", "pending", false],
    ["a reply with an unknown id", "api_keys.stored", "nobody-waits", false],
    ["a reply without an id", "api_keys.stored", undefined, false],
  ])("%s is consumed: %s", async (_, type, id, consumed) => {
    const call = deleteApiKey("openai").catch(() => undefined);
    const pendingId = (await lastRequest()).requestId as string;
    const requestId = id === "pending" ? pendingId : id;
    expect(handleByokRpcEvent(type, requestId, { ok: true })).toBe(consumed);
    expect(pendingByokRequestCount()).toBe(consumed ? 0 : 1);
    handleByokRpcEvent("api_keys.deleted", pendingId);
    await call;
  });

  it("an error for a key request leaves the session up; any other error ends it", async () => {
    useConnectionStore.getState().setRuntimeState("ready");
    useSessionStore.getState().setRuntimeSessionId("rs-1");
    const call = storeApiKey("openai", KEY);
    deliver({
      type: "error",
      requestId: (await lastRequest()).requestId,
      error: { code: "BYOK_INVALID_KEY", message: "The key was rejected" },
    });
    expect((await failureOf(call)).code).toBe("BYOK_INVALID_KEY");
    expect(useSessionStore.getState().runtimeSessionId).toBe("rs-1");
    expect(useConnectionStore.getState().runtimeState).toBe("ready");

    deliver({ type: "error", requestId: "nobody-waits", message: "session rejected" });
    expect(useSessionStore.getState().runtimeSessionId).toBeNull();
  });
});

describe("time-outs and failed sends", () => {
  it.each<[string, number, () => Promise<unknown>]>([
    ["store", 15_000, () => storeApiKey("openai", KEY)],
    ["delete", 15_000, () => deleteApiKey("openai")],
    ["discover", 30_000, () => discoverModels("openai")],
    ["verify", 20_000, () => verifyByokModel("openai", "gpt-5.5")],
  ])("%s times out after %i ms; a late reply is not consumed", async (_, ms, start) => {
    vi.useFakeTimers();
    let settled = false;
    const failure = failureOf(start().finally(() => (settled = true)));
    // Runs the awaited send without moving the clock.
    await vi.advanceTimersByTimeAsync(0);
    const requestId = gateway.sent().at(-1)?.requestId as string;
    await vi.advanceTimersByTimeAsync(ms - 1);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await failure).message).toBe("BYOK request timed out");
    expect(pendingByokRequestCount()).toBe(0);
    expect(handleByokRpcEvent("api_keys.stored", requestId, { masked: "x" })).toBe(false);
  });

  it("a reply clears the timer", async () => {
    vi.useFakeTimers();
    const call = deleteApiKey("openai");
    await vi.advanceTimersByTimeAsync(0);
    handleByokRpcEvent("api_keys.deleted", gateway.sent().at(-1)?.requestId as string);
    await call;
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a failed send fails the call with the send's error and leaves nothing pending", async () => {
    gateway.native.handle("ws_send", () => {
      throw new Error("ws not connected");
    });
    const failure = await failureOf(storeApiKey("openai", KEY));
    expect(failure.message).toBe("ws not connected");
    expect(pendingByokRequestCount()).toBe(0);
  });

  it("a reply that arrives before the send returns still settles the request", async () => {
    gateway.native.handle("ws_send", (args) => {
      const { requestId } = JSON.parse(args.json as string) as { requestId: string };
      deliver({ type: "api_keys.stored", requestId, data: { masked: "sk-...fast" } });
      return null;
    });
    expect(await storeApiKey("openai", KEY)).toBe("sk-...fast");
  });

  it("a send failure that names the key does not repeat it", async () => {
    gateway.native.handle("ws_send", (args) => {
      throw new Error(`could not queue ${String(args.json)}`);
    });
    const failure = await failureOf(storeApiKey("openai", KEY));
    expect(failure.message).not.toContain(KEY);
  });
});
