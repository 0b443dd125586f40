import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { launchChromium, type Browser } from "./support/chromium";
import { serveBuiltPage, type BuiltPage } from "./support/preview";

let site: BuiltPage;
let browser: Browser;
let page: Page;
let problems: string[];

beforeAll(async () => {
  site = await serveBuiltPage();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
  await site.close();
});

beforeEach(async () => {
  page = await browser.context.newPage();
  problems = [];
  page.on("console", (message) => {
    // Chromium asks for /favicon.ico on its own; the app's window never does.
    if (message.location().url.endsWith("/favicon.ico")) return;
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => {
    problems.push(`failed: ${request.url()} ${request.failure()?.errorText ?? ""}`);
  });
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${String(response.status())}: ${response.url()}`);
  });
  await page.goto(site.url);
});
afterEach(() => page.close());

describe("built page in Chromium", () => {
  it("starts dark and signed out, outside the desktop app, with every asset loaded", async () => {
    await page.locator('[data-view="sign-in"]').waitFor({ state: "attached" });
    const look = await page.evaluate(() => ({
      rootClass: document.documentElement.className,
      platform: document.documentElement.dataset.platform,
      colorScheme: getComputedStyle(document.documentElement).colorScheme,
      background: getComputedStyle(document.body).backgroundColor,
    }));
    expect(look).toEqual({
      rootClass: "dark",
      platform: "linux",
      colorScheme: "dark",
      background: "rgb(17, 19, 24)",
    });
    expect(problems).toEqual([]);
  });
});
