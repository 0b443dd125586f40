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
  it("shows the dark start-up screen with every asset loaded", async () => {
    const status = page.getByRole("status");
    await status.waitFor();

    expect(await status.textContent()).toBe("Starting…");
    const look = await page.evaluate(() => ({
      rootClass: document.documentElement.className,
      colorScheme: getComputedStyle(document.documentElement).colorScheme,
      background: getComputedStyle(document.body).backgroundColor,
      dot: getComputedStyle(document.querySelector(".qv-status-dot") ?? document.body).width,
    }));
    expect(look).toEqual({
      rootClass: "dark",
      colorScheme: "dark",
      background: "rgb(17, 19, 24)",
      dot: "8px",
    });
    expect(problems).toEqual([]);
  });

  it("gives each status tone a colour of its own", async () => {
    const colours = await page.evaluate(
      (tones) => {
        return tones.map((tone) => {
          const dot = document.createElement("span");
          dot.className = `qv-status-dot qv-status-dot--${tone}`;
          document.body.append(dot);
          const colour = getComputedStyle(dot).backgroundColor;
          dot.remove();
          return colour;
        });
      },
      ["ready", "wait", "idle", "error"],
    );

    expect(colours).not.toContain("rgba(0, 0, 0, 0)");
    expect(new Set(colours).size).toBe(4);
  });
});
