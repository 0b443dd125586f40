// The settings page in Chromium against the fake gateway: the demo account signs in, picks a
// folder and opens Settings from the account menu. Usage and the billing portal come over REST,
// key requests and the gateway's money notices over the gateway socket (a browser WebSocket
// playing the core's client).
import {
  DEMO_PORTAL_URL,
  installDemoRoutes,
  type BillingAnswers,
  type KeyRequests,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import type { SignInHarnessSetup } from "./harness/setup";
import { openSignInHarness, submitSignIn, useSignInPage } from "./support/sign-in-page";

const FOLDER = { path: "/work/demo", name: "demo" };
const DASHBOARD_BILLING = "https://quorvantel.com/dashboard/billing";
const TEST_KEY = "sk-ant-api03-SETTINGS-TEST-KEY-0123456789";
const PREVIEW = "sk-...6789";

let keyRequests: KeyRequests;
let billing: BillingAnswers;
const env = useSignInPage((gateway) => {
  ({ keyRequests, billing } = installDemoRoutes(gateway));
});

interface OpenedSettings {
  page: Page;
  console: string[];
}

/** Signs the demo account in, lets the gate pick the folder and opens Settings. */
async function openSettings(setup: SignInHarnessSetup = {}): Promise<OpenedSettings> {
  const lines: string[] = [];
  const page = await openSignInHarness(
    env,
    { gatewaySocket: true, picker: [FOLDER], ...setup },
    {
      prepare: async (tab) => {
        tab.on("console", (message) => lines.push(message.text()));
        // Records what the page would open in a new window (the opener's fallback).
        await tab.addInitScript(() => {
          const opened: string[] = [];
          Object.assign(window, { __opened: opened });
          window.open = (url?: string | URL, _target?: string, features?: string) => {
            opened.push(`${String(url)} ${features ?? ""}`);
            return null;
          };
        });
      },
    },
  );
  // Steps, unlike the page's load, fail with their own call log well inside the test's time.
  page.setDefaultTimeout(10_000);
  await submitSignIn(page);
  await page.locator(".qv-sidebar__account-button").click();
  await page.getByRole("menuitem", { name: "Settings" }).click();
  await page.locator('[data-view="settings"]').waitFor();
  return { page, console: lines };
}

/** Waits for a value as the page settles; the page runs beside other suites, so not briefly. */
const poll = <T>(probe: () => Promise<T> | T) => expect.poll(probe, { timeout: 10_000 });

/** The mode radio follows the gateway's answer, not the click, so wait for it to be chosen. */
async function chooseOwnKeys(page: Page): Promise<void> {
  const radio = page.getByLabel("Bring your own key");
  await radio.click();
  await poll(() => radio.isChecked()).toBe(true);
}

const currentEntry = (page: Page) =>
  page
    .locator('.qv-settings__nav-entry[aria-current="page"] .qv-settings__nav-label')
    .textContent();

const figure = (page: Page, label: string) =>
  page.locator(".qv-usage__figure", { hasText: label }).locator(".qv-usage__value").textContent();

const openedUrls = async (page: Page) => {
  const calls = await page.evaluate(() => window.__QV_DOUBLE__?.calls() ?? []);
  return calls.filter((call) => call.cmd === "plugin:opener|open_url").map((call) => call.args);
};

describe("settings page", () => {
  it("lists the nine sections, and its contents follow the scroll and jump on a click", async () => {
    const { page } = await openSettings();
    const entries = page.getByRole("navigation", { name: "Settings sections" }).getByRole("button");
    expect(await entries.locator(".qv-settings__nav-label").allTextContents()).toEqual([
      "Account",
      "AI Models",
      "Custom Modes",
      "Library",
      "Language",
      "Cost Conductor",
      "Keyboard",
      "Diagnostics",
      "About",
    ]);
    expect(await currentEntry(page)).toBe("Account");

    // Scrolled by hand: the section in the observed band is marked.
    await page.locator("#shortcuts").evaluate((section) => {
      section.scrollIntoView({ block: "start" });
    });
    await poll(() => currentEntry(page)).toBe("Keyboard");

    // A click marks its entry at once and brings the section's top to the top.
    await entries.filter({ hasText: "Language" }).click();
    expect(await currentEntry(page)).toBe("Language");
    const offsetInScrollArea = (id: string) =>
      page.evaluate((sectionId) => {
        const area = document.querySelector(".qv-settings__scroll")?.getBoundingClientRect();
        const section = document.getElementById(sectionId)?.getBoundingClientRect();
        return area === undefined || section === undefined
          ? null
          : Math.round(section.top - area.top);
      }, id);
    // The section keeps a small margin above it.
    await poll(() => offsetInScrollArea("language")).toBe(16);
    // The sections the jump passed, or one below a short section, do not take the mark...
    expect(await currentEntry(page)).toBe("Language");
    // ...until the user scrolls by hand again.
    await page.locator(".qv-settings__scroll").hover();
    await page.mouse.wheel(0, 2000);
    await poll(() => currentEntry(page)).not.toBe("Language");
    expect(await page.locator(".qv-about").textContent()).toContain("BuildDev (override gateway)");
    await page.close();
  });

  it.each(["envelope", "bare"] as const)(
    "shows the plan and usage from a summary answered as %s",
    async (shape) => {
      billing.usage = shape;
      const { page } = await openSettings();
      await poll(() => figure(page, "AI requests (period)")).toBe("312");
      expect(await page.locator(".qv-usage__plan").textContent()).toBe("Pro");
      expect(await figure(page, "Plan price")).toBe("$20/mo");
      expect(await figure(page, "Tokens in")).toBe("120,500");
      expect(await page.locator(".qv-usage__hint").textContent()).toBe("500/day cap");
      expect(await page.locator(".qv-usage__tokens-head").textContent()).toBe(
        "Tokens used (in + out)8%",
      );
      await page.close();
    },
  );

  it("shows a usage error with Retry, which loads the figures", async () => {
    billing.usage = {
      error: { status: 503, code: "USAGE_UNAVAILABLE", message: "Usage is being recalculated" },
    };
    const { page } = await openSettings();
    const alert = page.locator(".qv-usage__error");
    await poll(() => alert.textContent()).toBe("Usage is being recalculated Retry");
    expect(await figure(page, "AI requests (period)")).toBe("0");
    billing.usage = "envelope";
    await alert.getByRole("button", { name: "Retry" }).click();
    await poll(() => figure(page, "AI requests (period)")).toBe("312");
    expect(await alert.count()).toBe(0);
    await page.close();
  });

  it.each([
    ["an https portal", DEMO_PORTAL_URL, DEMO_PORTAL_URL],
    ["an empty portal address", DASHBOARD_BILLING, ""],
    ["a javascript: portal address", DASHBOARD_BILLING, "javascript:alert(document.domain)"],
  ])("Manage subscription with %s opens %s", async (_name, opened, portal) => {
    billing.portalUrl = portal;
    const { page } = await openSettings();
    await page.getByRole("button", { name: "Manage subscription" }).click();
    await poll(() => openedUrls(page)).toEqual([{ url: opened }]);
    expect(
      await page.evaluate(() => (window as unknown as { __opened: string[] }).__opened),
    ).toEqual([]);
    await page.close();
  });

  it("falls back to a new window without opener when the opener fails, never for javascript:", async () => {
    billing.portalUrl = "javascript:alert(1)";
    const { page } = await openSettings({ openerFails: "not allowed" });
    await page.getByRole("button", { name: "Manage subscription" }).click();
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __opened: string[] }).__opened))
      .toEqual([`${DASHBOARD_BILLING} noopener,noreferrer`]);
    await page.close();
  });
});

describe("own provider keys in settings", () => {
  it("a saved key leaves only its masked preview; Test all probes three models 150 ms apart", async () => {
    const { page, console: lines } = await openSettings();
    await chooseOwnKeys(page);
    // The demo account keeps an OpenAI key, so the panel opens on its active provider.
    await page.getByRole("tab", { name: "OpenAI", selected: true }).waitFor();
    await page.getByRole("tab", { name: /Anthropic/ }).click();

    keyRequests.next("api_keys.discover_models", {
      data: {
        provider: "anthropic",
        models: [{ id: "m-one" }, { id: "m-two" }, { id: "m-three" }],
      },
    });
    const keyField = page.getByLabel("API key for Anthropic");
    await keyField.fill(TEST_KEY);
    await page.getByRole("button", { name: "Save key" }).click();
    await poll(() => keyField.getAttribute("placeholder")).toBe(`Stored: ${PREVIEW}`);
    expect(await keyField.inputValue()).toBe("");
    await poll(() => page.getByLabel("BYOK model", { exact: true }).inputValue()).toBe("m-one");

    await page.getByRole("button", { name: "Test all" }).click();
    await page.getByRole("button", { name: "Test all" }).waitFor();
    const verifies = keyRequests
      .received()
      .filter((request) => request.type === "byok.model.verify");
    expect(verifies.map((request) => request.data.model)).toEqual(["m-one", "m-two", "m-three"]);
    const gaps = verifies.slice(1).map((request, index) => request.at - (verifies[index]?.at ?? 0));
    for (const gap of gaps) expect(gap).toBeGreaterThanOrEqual(150);
    await page.getByLabel("Health for m-one: Healthy").waitFor();
    await page.locator("#models").screenshot({ path: "test-results/settings-byok.png" });

    // The key is nowhere: not in the page, its storage or the console; the preview is shown.
    const pageText = await page.evaluate(() => document.documentElement.outerHTML);
    expect(pageText).not.toContain(TEST_KEY);
    expect(pageText).toContain(PREVIEW);
    const stored = await page.evaluate(() =>
      JSON.stringify({
        local: Object.fromEntries(Object.entries(localStorage)),
        session: Object.fromEntries(Object.entries(sessionStorage)),
        files: window.__QV_DOUBLE__?.files() ?? {},
      }),
    );
    expect(stored).not.toContain(TEST_KEY);
    expect(lines.filter((line) => line.includes(TEST_KEY))).toEqual([]);
    await page.close();
  });

  it("a refused key stays in its field with the gateway's message", async () => {
    const { page } = await openSettings();
    await chooseOwnKeys(page);
    await page.getByRole("tab", { name: /Anthropic/ }).click();
    keyRequests.next("api_keys.store", {
      error: { code: "BYOK_INVALID_KEY", message: "The provider rejected this API key" },
    });
    await page.getByLabel("API key for Anthropic").fill("sk-ant-refused-0000");
    await page.getByRole("button", { name: "Save key" }).click();
    await page
      .locator(".qv-byok__error", { hasText: "The provider rejected this API key" })
      .waitFor();
    expect(await page.getByLabel("API key for Anthropic").inputValue()).toBe("sk-ant-refused-0000");
    await page.close();
  });
});

describe("money notices", () => {
  it("puts the five notices into the chat timeline", async () => {
    const { page } = await openSettings();
    await expect
      .poll(() =>
        page.evaluate(() => document.querySelector('[data-fact="Target session"] dd')?.textContent),
      )
      .not.toBe("Waiting for hello_ack");
    // The error line is the last error's until the next gateway message: the quota notice last.
    const frames = [
      { type: "balance_error", data: { message: "", error: "Card declined" } },
      { type: "balance_warning", data: {} },
      { type: "cost.warning", data: { usedCents: 1234, capCents: 1500 } },
      { type: "queue.position", data: { position: 3 } },
      { type: "queue.position", data: { position: 2, estimatedWaitSeconds: 0 } },
      { type: "quota.exhausted", data: { reason: "No fast requests left today." } },
    ];
    for (const frame of frames) env.gateway.send(frame);
    await expect
      .poll(() => page.evaluate(() => window.__QV_SIGN_IN__?.notices()))
      .toEqual([
        { variant: "error", text: "Card declined" },
        { variant: "info", text: "Your Quorvantel balance is running low." },
        { variant: "info", text: "Daily AI cost cap warning: $12.34 of $15.00 used (82%)." },
        { variant: "info", text: "Your request is in the slow queue (position 3)." },
        {
          variant: "error",
          text: "No fast requests left today. Upgrade your plan or buy a request pack to continue.",
        },
      ]);
    // The quota error is also the session's error line, which the snapshot shows.
    await page
      .locator(".qv-snapshot__error")
      .filter({ hasText: "No fast requests left today." })
      .waitFor();
    await page.close();
  });
});
