// The model picker and the context ring in Chromium against the fake gateway: the demo account
// signs in through the page's own requests and the catalogue loads from the gateway.
import {
  DEMO_ACCESS_TOKEN,
  DEMO_ACCOUNT,
  installDemoRoutes,
  type AuthBook,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { signInToPickerHarness } from "./support/picker-page";
import { useSignInPage } from "./support/sign-in-page";

let book: AuthBook;
const env = useSignInPage((gateway) => {
  book = installDemoRoutes(gateway).book;
}, "picker.html");

interface ProviderState {
  hydrated: boolean;
  loading: boolean;
  switching: boolean;
  selectedProvider: string | null;
  selectedModel: string | null;
  error: string | null;
}

const providers = (page: Page) =>
  page.evaluate(() => window.__QV_PICKER__?.providers() as ProviderState | undefined);

const signInAsDemo = () => signInToPickerHarness(env);

const panel = (page: Page) => page.locator("#picker-panel");
const list = (page: Page, name: string) => panel(page).getByRole("combobox", { name, exact: true });

async function waitForHydrated(page: Page): Promise<void> {
  await expect.poll(async () => (await providers(page))?.hydrated, { timeout: 15_000 }).toBe(true);
}

/** The demo catalogue, served again by a route that records the token of every load. */
async function recordCatalogueLoads(): Promise<(string | undefined)[]> {
  const answer = await fetch(`${env.gateway.httpUrl}/api/models/catalog`, {
    headers: { authorization: `Bearer ${DEMO_ACCESS_TOKEN}` },
  });
  const body: unknown = await answer.json();
  const tokens: (string | undefined)[] = [];
  env.gateway.route("GET", "/api/models/catalog", (request) => {
    tokens.push(request.headers.authorization);
    return { body };
  });
  return tokens;
}

async function storedPreference(): Promise<unknown> {
  const answer = await fetch(`${env.gateway.httpUrl}/api/user/preferences/ai`, {
    headers: { authorization: `Bearer ${DEMO_ACCESS_TOKEN}` },
  });
  return ((await answer.json()) as { data: unknown }).data;
}

const CATALOG = {
  clientRole: "desktop_app",
  defaultProvider: "openai",
  defaultModel: "gpt-4.1",
  providers: [
    {
      provider: "openai",
      displayName: "OpenAI",
      globallyEnabled: true,
      userConfigured: false,
      clientSupported: true,
      models: [{ id: "gpt-4.1", name: "GPT-4.1", defaultForProvider: true }],
    },
  ],
};

describe("model picker", () => {
  it("loads the catalogue once after sign-in and stores each switch at the gateway", async () => {
    const loads = await recordCatalogueLoads();
    const page = await signInAsDemo();
    await waitForHydrated(page);
    // The demo account prefers OpenAI's GPT-4.1.
    expect(await list(page, "Provider").inputValue()).toBe("openai");
    expect(await list(page, "Model").inputValue()).toBe("gpt-4.1");
    expect(await list(page, "Model").locator("option").allTextContents()).toEqual([
      "GPT-4.1",
      "GPT-4.1 mini",
    ]);

    await list(page, "Model").selectOption("gpt-4.1-mini");
    await expect.poll(async () => (await providers(page))?.switching).toBe(false);
    await list(page, "Provider").selectOption("anthropic");
    await expect.poll(async () => (await providers(page))?.selectedModel).toBe("claude-sonnet-4");
    expect(await list(page, "Model").inputValue()).toBe("claude-sonnet-4");
    expect(await storedPreference()).toMatchObject({
      aiProvider: "anthropic",
      aiModel: "claude-sonnet-4",
    });
    expect(loads).toHaveLength(1);
    await page.close();
  });

  it("restores the choice when the gateway refuses a switch and shows the error as tooltip", async () => {
    const page = await signInAsDemo();
    await waitForHydrated(page);
    env.gateway.route("PUT", "/api/user/preferences", {
      status: 503,
      body: {
        success: false,
        error: { message: "Preferences are read-only", code: "UNAVAILABLE" },
      },
    });
    await list(page, "Provider").selectOption("anthropic");
    await expect.poll(async () => (await providers(page))?.error).toBe("Preferences are read-only");
    expect(await list(page, "Provider").inputValue()).toBe("openai");
    expect(await list(page, "Model").inputValue()).toBe("gpt-4.1");
    expect(await list(page, "Provider").getAttribute("title")).toBe("Preferences are read-only");
    expect(await list(page, "Model").getAttribute("title")).toBe("Preferences are read-only");
    await page.close();
  });

  it("ends hydrated when the token changes during a slow catalogue load", async () => {
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => {
      release = resolve;
    });
    const tokens: (string | undefined)[] = [];
    env.gateway.route("GET", "/api/models/catalog", async (request) => {
      tokens.push(request.headers.authorization);
      if (tokens.length === 1) await held;
      return { body: CATALOG };
    });
    const page = await signInAsDemo();
    await expect.poll(() => tokens.length, { timeout: 15_000 }).toBe(1);
    expect((await providers(page))?.loading).toBe(true);
    const refreshed = book.issue(DEMO_ACCOUNT.email).accessToken;
    await page.evaluate((token) => window.__QV_PICKER__?.setAccessToken(token), refreshed);
    release();
    await waitForHydrated(page);
    // The first answer was for the old token: dropped, and loaded again for the new one.
    expect(tokens).toHaveLength(2);
    expect(tokens[1]).toBe(`Bearer ${refreshed}`);
    expect(await list(page, "Model").inputValue()).toBe("gpt-4.1");
    await page.close();
  });
});

describe("context ring", () => {
  it("shows the active conversation's report and its breakdown", async () => {
    const page = await signInAsDemo();
    await expect
      .poll(() => page.evaluate(() => window.__QV_PICKER__?.connection()), { timeout: 15_000 })
      .toBe("connected");
    await page.evaluate(() => window.__QV_PICKER__?.setConversation("conv-ring"));
    const usage = (conversationId: string, percent: number) => ({
      type: "context.usage.update",
      data: {
        conversationId,
        contextUsage: {
          usedTokens: percent * 1000,
          budgetTokens: 100_000,
          percent,
          model: "gpt-4.1",
          provider: "openai",
          state: percent > 90 ? "critical" : "ok",
          segments: {
            systemPrompt: 1000,
            tools: 2000,
            history: percent * 1000 - 4000,
            currentTurn: 1000,
          },
        },
      },
    });
    const badge = panel(page).getByTestId("badge");
    env.gateway.send(usage("conv-other", 50));
    env.gateway.send(usage("conv-ring", 12));
    const ring = badge.getByRole("button", { name: /^Context window/ });

    await expect
      .poll(() => ring.getAttribute("aria-label"), { timeout: 10_000 })
      .toBe("Context window 12% full, 12.0K of 100.0K tokens used, ok.");
    await ring.click();
    const popover = badge.getByRole("dialog", { name: "Context window breakdown" });
    expect(await popover.textContent()).toContain("12.0K / 100.0K · 12% · gpt-4.1");
    await popover.getByRole("button", { name: "Start a new chat" }).click();
    // A new conversation has no report yet: the ring goes away.
    await expect.poll(() => badge.getByRole("button").count()).toBe(0);
    await page.close();
  });

  it("pulses and animates only without the reduced-motion preference", async () => {
    const page = await env.browser.context.newPage();
    await page.goto(env.harness.url);
    const motion = () =>
      page.evaluate(() => {
        const svg = document.querySelector('[data-testid="ring-critical"] svg');
        const arc = svg?.querySelector(".qv-context-ring__arc");
        if (!svg || !arc) return null;
        return [getComputedStyle(svg).animationName, getComputedStyle(arc).transitionDuration];
      });
    await page.emulateMedia({ reducedMotion: "no-preference" });
    expect(await motion()).toEqual(["qv-context-ring-pulse", "0.4s, 0.4s"]);
    await page.emulateMedia({ reducedMotion: "reduce" });
    expect(await motion()).toEqual(["none", "0s"]);
    await page.close();
  });
});
