// The settings page in the real window: reached from the account menu, it shows the plan the
// gateway reports, and "Manage subscription" hands the billing portal to the system's opener (a
// portal address that is not http or https is replaced by the dashboard's billing page). The
// gateway's money notices reach the chat timeline. Run through run-e2e.sh with
// quorvantel-desktop-frame-e2e.
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { control, send, withGateway } from "./fake-gateway.mjs";
import { check, inPage, openedUrls, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const PORTAL = "https://billing.example.test/portal/e2e";
const DASHBOARD_BILLING = "https://quorvantel.com/dashboard/billing";
const SUMMARY = {
  period: { start: "2026-12-01T00:00:00Z", end: "2026-12-31T23:59:59Z" },
  usage: { tokensIn: 7000, tokensOut: 500, aiRequests: 42, costCents: 120 },
  limits: { tokensPerMonth: 10000, aiRequestsPerDay: 300 },
  plan: { code: "pro", name: "Pro", priceCents: 1999, currency: "usd", interval: "monthly" },
};

const text = (session, selector) =>
  inPage(session, `document.querySelector(${JSON.stringify(selector)})?.textContent ?? null`);
const clickButton = (session, label) =>
  inPage(
    session,
    `(() => { const button = [...document.querySelectorAll("button")].find((b) => b.textContent === args[0]); button?.click(); return button !== undefined; })()`,
    label,
  );
const portalAnswers = (gateway, url) =>
  control(gateway, "route", { method: "GET", path: "/api/billing/portal", body: { url } });

async function openSettings(session) {
  const shell = await waitFor(() => inPage(session, `document.querySelector(".qv-sidebar__account-button") !== null`), 20000);
  check("the signed-in frame with its sidebar is shown", shell === true);
  await inPage(session, `(document.querySelector(".qv-sidebar__account-button").click(), true)`);
  await waitFor(() => inPage(session, `document.querySelector('[role="menuitem"]') !== null`));
  await inPage(session, `([...document.querySelectorAll('[role="menuitem"]')].find((item) => item.textContent === "Settings").click(), true)`);
  const page = await waitFor(() => inPage(session, `document.querySelector('[data-view="settings"]') !== null`), 10000);
  check("the account menu's Settings opens the settings page", page === true);
}

async function manageSubscription(session, gateway) {
  await openSettings(session);
  const price = await waitFor(async () => {
    const shown = await text(session, ".qv-usage__grid");
    return shown?.includes("$19.99/mo") ? shown : null;
  }, 15000);
  check("the plan and usage come from the gateway through the core", price !== null, price ?? (await text(session, ".qv-usage")));
  check("the token bar shows 75% of the month's allowance", (await text(session, ".qv-usage__tokens-head")) === "Tokens used (in + out)75%");
  const sessionId = await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 20000);
  const target = await waitFor(async () => {
    const shown = await text(session, '[data-fact="Target session"] dd');
    return shown === sessionId ? shown : null;
  });
  check("the diagnostics snapshot names the gateway session", typeof sessionId === "string" && target === sessionId, target);
  await saveScreenshot(session, "settings");

  check("Manage subscription is offered for the paid plan", (await clickButton(session, "Manage subscription")) === true);
  const portal = await waitFor(() => openedUrls().includes(PORTAL));
  check("Manage subscription hands the gateway's portal to the system's opener", portal, openedUrls());

  await portalAnswers(gateway, "javascript:alert(document.domain)");
  await waitFor(() => clickButton(session, "Manage subscription"));
  const billing = await waitFor(() => openedUrls().includes(DASHBOARD_BILLING));
  check("a javascript: portal address opens the dashboard's billing page instead", billing &&
    !openedUrls().some((url) => url.startsWith("javascript:")), openedUrls());

  await send(gateway, { type: "cost.warning", data: { usedCents: 1234, capCents: 1500 } });
  await send(gateway, { type: "queue.position", data: { position: 3 } });
  const notices = await waitFor(async () => {
    const items = await inPage(session, `window.__e2e.timeline().filter((item) => item.kind === "system-notice").map((item) => item.text)`);
    return items?.length === 2 ? items : null;
  }, 10000);
  check("the gateway's money notices reach the chat timeline", JSON.stringify(notices) === JSON.stringify([
    "Daily AI cost cap warning: $12.34 of $15.00 used (82%).",
    "Your request is in the slow queue (position 3).",
  ]), notices);
}

await runScenario("settings", () =>
  withGateway(async (gateway) => {
    await control(gateway, "route", { method: "GET", path: "/api/usage/summary", body: { success: true, data: SUMMARY } });
    await portalAnswers(gateway, PORTAL);
    const folder = join(process.env.QV_E2E_SCRATCH, "project");
    mkdirSync(folder, { recursive: true });
    const query = new URLSearchParams({ gateway: gateway.http, workspace: folder });
    await withApp((session) => manageSubscription(session, gateway), {
      url: `app://localhost/e2e/harness/native-settings.html?${query}`,
    });
    console.log(`screenshots in ${options.out}`);
  }),
);
