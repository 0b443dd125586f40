// The Cost Conductor in Chromium against the fake gateway: the demo account (which uses the
// conductor) signs in and picks a folder; its drafts get estimates over the gateway socket (a
// browser WebSocket playing the core's client), the sidebar its savings, and the settings
// section stores each change at the gateway. The second demo account then signs in on the same
// page and finds none of it.
import {
  DEMO_ACCOUNT,
  installDemoRoutes,
  SECOND_DEMO_ACCOUNT,
  type Conductor,
  type PreferenceBook,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { openSignInHarness, submitSignIn, useSignInPage } from "./support/sign-in-page";

const FOLDER = { path: "/work/demo", name: "demo" };
const BLOCKED = {
  sessionUsedCents: 620,
  dailyUsedCents: 99,
  sessionCapCents: 500,
  dailyCapCents: null,
  blocked: true,
  behavior: "block",
} as const;

let preferences: PreferenceBook;
let conductor: Conductor;
const env = useSignInPage((gateway) => {
  ({ preferences, conductor } = installDemoRoutes(gateway));
});

const poll = <T>(probe: () => Promise<T> | T) => expect.poll(probe, { timeout: 10_000 });

async function openPage(): Promise<Page> {
  const page = await openSignInHarness(env, { gatewaySocket: true, picker: [FOLDER, FOLDER] });
  page.setDefaultTimeout(10_000);
  return page;
}

async function signIn(page: Page, account: { email: string; password: string }): Promise<void> {
  await submitSignIn(page, account);
  await page.getByRole("textbox", { name: "Message" }).waitFor();
}

async function openConductorSettings(page: Page) {
  await page.locator(".qv-sidebar__account-button").click();
  await page.getByRole("menuitem", { name: "Settings" }).click();
  await page.locator('[data-view="settings"]').waitFor();
  return page.locator("#conductor");
}

const savingsCard = (page: Page) => page.getByRole("region", { name: "Cost Conductor savings" });
const pilotBanner = (page: Page) => page.getByRole("region", { name: "Cost Conductor" });
const capBanner = (page: Page) =>
  page.getByRole("alert", { name: "Cost Conductor hard-cap exceeded" });

describe("Cost Conductor", () => {
  it("shows estimates, savings and the cap banner, and the picker takes another model", async () => {
    const page = await openPage();
    await signIn(page, DEMO_ACCOUNT);

    const card = savingsCard(page);
    await poll(() => card.locator(".qv-conductor-savings__headline").textContent()).toBe(
      "$1.84 saved this week",
    );
    expect(await card.locator(".qv-conductor-savings__line").textContent()).toBe(
      "12 conversations · vs. claude-opus-4-7 baseline",
    );
    await card.getByRole("button", { name: "30d" }).click();
    await poll(() => card.locator(".qv-conductor-savings__headline").textContent()).toBe(
      "$6.30 saved this month",
    );
    await card.getByRole("button", { name: "Show top conversations" }).click();
    expect(await card.locator(".qv-conductor-savings__row").allTextContents()).toEqual([
      "Fix the failing build$1.90",
      "c0ffee12$1.10",
    ]);

    await page.getByRole("textbox", { name: "Message" }).fill("Refactor the parser module");
    const banner = pilotBanner(page);
    await poll(() => banner.locator(".qv-conductor-banner__suggestion").textContent()).toBe(
      "gpt-4.1-mini · est. $0.012 ($0.008 – $0.020)",
    );
    expect(await banner.locator(".qv-conductor-banner__risk").textContent()).toBe(
      "Risk: low · 82% confidence",
    );
    const requests = env.gateway.frames.filter(
      (recorded) => recorded.frame?.type === "ai.preflight.estimate.request",
    );
    expect(requests.map((recorded) => recorded.frame?.data)).toEqual([
      { conversationId: expect.any(String) as unknown, prompt: "Refactor the parser module" },
    ]);

    await banner.getByRole("button", { name: "Use other ▾" }).click();
    await banner.getByRole("button", { name: /claude-sonnet-4/ }).click();
    await poll(() => page.getByLabel("Provider", { exact: true }).inputValue()).toBe("anthropic");
    expect(await page.getByLabel("Model", { exact: true }).inputValue()).toBe("claude-sonnet-4");
    expect(
      env.gateway.frames.filter((recorded) => recorded.frame?.type === "ai_chat_stream"),
    ).toEqual([]);

    conductor.pushCapState(BLOCKED);
    const cap = capBanner(page);
    await cap.waitFor();
    expect(await cap.locator(".qv-conductor-cap__headline").textContent()).toBe(
      "Session cap exceeded",
    );
    expect(await cap.locator(".qv-conductor-cap__usage").textContent()).toBe(
      "Session $6.20 / $5.00 · Daily 99¢ / —",
    );
    await cap.getByRole("button", { name: "Dismiss hard cap banner" }).click();
    await cap.waitFor({ state: "detached" });
    conductor.pushCapState(BLOCKED, "hit");
    await cap.waitFor();

    env.gateway.send({
      type: "guardian.tool.classified",
      data: { toolName: "run_command", riskLevel: "high", source: "rules", confidence: 0.9 },
    });
    const verdict = page.getByRole("status", { name: "Guardian risk: high on run_command" });
    expect(await verdict.textContent()).toBe("●HIGH·run_command(rules)");

    // Approve & Send sends the typed message as Enter would.
    await banner.getByRole("button", { name: "Approve & Send" }).click();
    await poll(
      () =>
        env.gateway.frames.filter((recorded) => recorded.frame?.type === "ai_chat_stream").length,
    ).toBe(1);
    await page.close();
  });

  it("stores one key per change, and a blank cap as uncapped", async () => {
    const page = await openPage();
    await signIn(page, DEMO_ACCOUNT);
    const section = await openConductorSettings(page);
    const enable = section.getByRole("checkbox", { name: /Enable Cost Conductor/ });
    await poll(() => enable.isChecked()).toBe(true);
    const sessionCap = section.getByLabel("Session cap (USD, blank = uncapped)");
    expect(await sessionCap.inputValue()).toBe("5.00");

    await sessionCap.fill("");
    await sessionCap.blur();
    await section
      .getByRole("radiogroup", { name: "Cost Conductor display mode" })
      .getByLabel("Pro")
      .check();
    await section.getByLabel("Daily cap (USD, blank = uncapped)").fill("12.345");
    await section.getByLabel("Daily cap (USD, blank = uncapped)").press("Enter");
    await section
      .getByRole("radiogroup", { name: "Guardian mode" })
      .getByLabel("Rules + AI")
      .check();
    await poll(() => preferences.writes.map((write) => write.body)).toEqual([
      { conductorSessionCapCents: null },
      { conductorMode: "pro" },
      { conductorDailyCapCents: 1235 },
      { guardianMode: "rules+ai" },
    ]);
    expect(await sessionCap.inputValue()).toBe("");
    expect(await section.getByLabel("Daily cap (USD, blank = uncapped)").inputValue()).toBe(
      "12.35",
    );
    expect(preferences.of(DEMO_ACCOUNT.email)).toMatchObject({
      conductorSessionCapCents: null,
      conductorMode: "pro",
    });
    await page.close();
  });

  it("shows the second account none of the first one's savings, banner or settings", async () => {
    const page = await openPage();
    await signIn(page, DEMO_ACCOUNT);
    await savingsCard(page).waitFor();
    conductor.pushCapState(BLOCKED);
    await capBanner(page).waitFor();
    await page.getByRole("textbox", { name: "Message" }).fill("Refactor the parser module");
    await pilotBanner(page).waitFor();

    await page.locator(".qv-sidebar__account-button").click();
    await page.getByRole("menuitem", { name: "Sign out" }).click();
    await signIn(page, SECOND_DEMO_ACCOUNT);
    // The state changes with the user at once: nothing of the first one is drawn meanwhile.
    expect(await capBanner(page).count()).toBe(0);
    expect(await pilotBanner(page).count()).toBe(0);
    expect(await savingsCard(page).count()).toBe(0);
    const section = await openConductorSettings(page);
    await poll(() =>
      section.getByRole("checkbox", { name: /Enable Cost Conductor/ }).isChecked(),
    ).toBe(false);
    expect(await section.getByLabel("Session cap (USD, blank = uncapped)").inputValue()).toBe("");
    expect(
      await section
        .getByRole("radiogroup", { name: "Cost Conductor display mode" })
        .getByLabel("Pilot")
        .isChecked(),
    ).toBe(true);
    expect(await savingsCard(page).count()).toBe(0);
    await page.close();
  });
});
