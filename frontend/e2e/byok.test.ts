// Own provider keys in Chromium against the fake gateway: the demo account signs in through the
// page's own requests, the BYOK store fills from the gateway, and key requests travel over the
// gateway socket (a browser WebSocket playing the core's client).
import { installDemoRoutes, type KeyRequests } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openSignInHarness, submitSignIn, useSignInPage } from "./support/sign-in-page";

const TEST_KEY = "sk-ant-api03-BYOK-TEST-KEY-0123456789";
const REFUSED_KEY = "gsk_BYOK-REFUSED-KEY-9876543210";
const HEADER_SECRET = "Bearer BYOK-HEADER-SECRET-55";
const LOCAL_ENTRY = "quorvantel.desktop.byok.v1";

let keyRequests: KeyRequests;
const env = useSignInPage((gateway) => {
  keyRequests = installDemoRoutes(gateway).keyRequests;
});

interface OpenedPage {
  page: Page;
  console: string[];
}

async function signInAsDemo(localEntry?: unknown): Promise<OpenedPage> {
  const lines: string[] = [];
  const page = await openSignInHarness(
    env,
    { gatewaySocket: true },
    {
      prepare: async (tab) => {
        tab.on("console", (message) => lines.push(message.text()));
        if (localEntry === undefined) return;
        await tab.addInitScript(
          ([key, entry]) => {
            localStorage.setItem(key, entry);
          },
          [LOCAL_ENTRY, JSON.stringify(localEntry)] as const,
        );
      },
    },
  );
  await submitSignIn(page);
  return { page, console: lines };
}

const byokState = (page: Page) => page.evaluate(() => window.__QV_BYOK__?.state() ?? null);
const connection = (page: Page) => page.evaluate(() => window.__QV_BYOK__?.connection() ?? null);
const storeKey = (page: Page, provider: string, key: string) =>
  page.evaluate(([p, k]) => window.__QV_BYOK__?.storeKey(p, k), [provider, key] as const);

async function waitForReadySession(page: Page): Promise<void> {
  await expect
    .poll(() => connection(page), { timeout: 15_000 })
    .toEqual({ status: "connected", runtimeState: "ready" });
}

/** Everything the page keeps on this machine: local storage and the store files. */
const storedEverywhere = (page: Page) =>
  page.evaluate(() =>
    JSON.stringify({
      local: Object.fromEntries(Object.entries(localStorage)),
      files: window.__QV_DOUBLE__?.files() ?? {},
    }),
  );

describe("own provider keys", () => {
  it("hydrates after sign-in from the stored keys and preferences, keeping local settings", async () => {
    const { page } = await signInAsDemo({
      activeProvider: "groq",
      configs: {
        groq: { model: "llama-3.3-70b-versatile", customHeaders: { Authorization: HEADER_SECRET } },
      },
    });
    await expect
      .poll(async () => (await byokState(page))?.hydrated, { timeout: 15_000 })
      .toBe(true);
    const state = await byokState(page);
    // The demo account keeps an OpenAI key and prefers OpenAI's gpt-4.1 in managed mode.
    expect(state).toMatchObject({
      usageMode: "SAAS",
      activeProvider: "openai",
      configs: {
        openai: { hasKey: true, model: "gpt-4.1" },
        groq: { hasKey: false, model: "llama-3.3-70b-versatile" },
      },
    });
    // An older entry's headers are neither read nor written again.
    const entry: unknown = JSON.parse(
      (await page.evaluate(() => window.__QV_BYOK__?.localEntry())) ?? "{}",
    );
    expect(entry).toEqual({
      activeProvider: "openai",
      configs: { openai: { model: "gpt-4.1" }, groq: { model: "llama-3.3-70b-versatile" } },
    });
    await page.close();
  });

  it("stores a key for its masked preview; a refused key fails only its request", async () => {
    const { page, console: lines } = await signInAsDemo();
    await waitForReadySession(page);
    await page.evaluate(
      (header) =>
        window.__QV_BYOK__?.setProviderConfig("anthropic", {
          customHeaders: { Authorization: header },
        }),
      HEADER_SECRET,
    );

    expect(await storeKey(page, "anthropic", TEST_KEY)).toEqual({ value: "sk-...6789" });
    expect((await byokState(page))?.configs).toMatchObject({
      anthropic: { hasKey: true, masked: "sk-...6789" },
    });
    const sent = await env.gateway.waitForFrame((frame) => frame.frame?.type === "api_keys.store");
    expect(sent.frame?.data).toEqual({ provider: "anthropic", apiKey: TEST_KEY });

    keyRequests.next("api_keys.store", {
      error: { code: "BYOK_INVALID_KEY", message: "The provider rejected this API key" },
    });
    expect(await storeKey(page, "groq", REFUSED_KEY)).toEqual({
      error: { message: "The provider rejected this API key", code: "BYOK_INVALID_KEY" },
    });
    // The session stays up: same connection, still ready, and the next request is answered.
    expect(await connection(page)).toEqual({ status: "connected", runtimeState: "ready" });
    expect(env.gateway.handshakes).toHaveLength(1);
    expect(await page.evaluate(() => window.__QV_BYOK__?.deleteKey("anthropic"))).toEqual({
      value: null,
    });
    expect(keyRequests.keys.list().map((entry) => entry.provider)).toEqual(["openai"]);

    const kept = await storedEverywhere(page);
    for (const secret of [TEST_KEY, REFUSED_KEY, HEADER_SECRET, "sk-...6789"]) {
      expect(kept).not.toContain(secret);
      expect(lines.filter((line) => line.includes(secret))).toEqual([]);
    }
    await page.close();
  });
});
