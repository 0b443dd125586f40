// What the Chromium benchmarks share: the harness page served to a browser for the file's
// measurements (built as it ships), and how figures are summed up and printed.
import type { Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchChromium, type Browser } from "./chromium";
import { serveHarness } from "./harness";
import type { BuiltPage } from "./preview";

/** Serves the harness page for the file's benchmarks; answers how to open it in a new tab. */
export function useBenchPage(entry: string): { open: () => Promise<Page> } {
  let harness: BuiltPage;
  let browser: Browser;
  beforeAll(async () => {
    // Measure the page as it ships: the production build of React, not its checking build.
    process.env.NODE_ENV = "production";
    [harness, browser] = await Promise.all([serveHarness(entry), launchChromium()]);
  });
  afterAll(async () => {
    await browser.close();
    await harness.close();
  });
  return {
    open: async () => {
      const page = await browser.context.newPage();
      await page.goto(harness.url);
      return page;
    },
  };
}

export const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
export const ms = (value: number) => `${value.toFixed(1)} ms`;
