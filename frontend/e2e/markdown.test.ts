import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchChromium, type Browser } from "./support/chromium";
import { serveHarness } from "./support/harness";
import type { BuiltPage } from "./support/preview";

let harness: BuiltPage;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  [harness, browser] = await Promise.all([serveHarness("markdown.html"), launchChromium()]);
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 900, height: 1400 });
  await page.goto(harness.url);
  await page.locator(".qv-code").first().waitFor();
});
afterAll(async () => {
  await browser.close();
  await harness.close();
});

const background = (selector: string) =>
  page
    .locator(selector)
    .first()
    .evaluate((element) => getComputedStyle(element).backgroundColor);

describe("a reply drawn as Markdown in Chromium", () => {
  it("draws the table, the named fence, the diff and the folded block", async () => {
    await page.screenshot({ path: "test-results/markdown-reply.png", fullPage: true });
    expect(await page.locator("table th").allTextContents()).toEqual(["File", "Change", "Lines"]);
    expect(await page.locator(".qv-code__label").allTextContents()).toEqual([
      "TypeScript",
      "Diff",
      "JSON",
    ]);
    expect(await page.locator(".qv-code__file").allTextContents()).toEqual([
      " · src/a.ts",
      " · data/rows.json",
    ]);
    expect(await page.locator(".qv-code__fold").allTextContents()).toEqual(["Show 15 more lines"]);
    expect(await page.getByRole("button", { name: "Apply" }).count()).toBe(2);
  });

  it("tints marked lines and each kind of diff line apart", async () => {
    const tints = await Promise.all(
      [
        ".qv-code__line--marked",
        ".qv-diff-line--add",
        ".qv-diff-line--remove",
        ".qv-diff-line--context",
      ].map(background),
    );
    expect(tints[0]).toBe("rgba(251, 191, 36, 0.1)");
    expect(new Set(tints).size).toBe(4);
  });

  it("keeps raw HTML as text, opens only web links and loads no image", async () => {
    const prose = page.locator("p").last();
    expect(await prose.textContent()).toContain("Raw <b>HTML</b> stays text");
    expect(await page.locator(".qv-markdown b, .qv-markdown img").count()).toBe(0);
    expect(await prose.locator("a").evaluateAll((links) => links.map((a) => a.outerHTML))).toEqual([
      '<a href="https://example.com/docs" target="_blank" rel="noreferrer">a web link</a>',
    ]);
  });

  it("unfolds the long block and wraps on request", async () => {
    const rows = page.locator(".qv-code").nth(2).locator(".qv-code__line");
    expect(await rows.count()).toBe(16);
    await page.getByRole("button", { name: "Show 15 more lines" }).click();
    expect(await rows.count()).toBe(31);
    await page.getByRole("button", { name: "Enable line wrap" }).first().click();
    const body = page.locator(".qv-code__body").first();
    expect(await body.evaluate((element) => getComputedStyle(element).whiteSpace)).toBe("pre-wrap");
  });
});
