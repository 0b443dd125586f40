// What the Chromium benchmarks share: the harness page served to a browser for the file's
// measurements (built as it ships), and how figures are summed up and printed.
import { startFakeGateway, type FakeGateway } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterAll, beforeAll } from "vitest";
import { launchChromium, type Browser } from "./chromium";
import { openSignedInPage, workspaceFiles, type Viewport } from "./gateway-harness";
import { serveHarness } from "./harness";
import type { BuiltPage } from "./preview";

export interface BenchPage {
  /** Opens the page in a new tab, at the given size when one is given. */
  open: (viewport?: Viewport) => Promise<Page>;
}

const BENCH_FILES = workspaceFiles({ path: "/w", name: "w" });

/**
 * Serves the harness page for the file's benchmarks. With `gateway`, a fake gateway runs beside
 * it and each page opens signed in with a workspace, once its gateway session is up (a failing
 * link would empty the page's stores).
 */
export function useBenchPage(entry: string, options: { gateway?: boolean } = {}): BenchPage {
  let harness: BuiltPage;
  let browser: Browser;
  let gateway: FakeGateway | null = null;
  beforeAll(async () => {
    // Measure the page as it ships: the production build of React, not its checking build.
    process.env.NODE_ENV = "production";
    [harness, browser, gateway] = await Promise.all([
      serveHarness(entry),
      launchChromium(),
      options.gateway === true ? startFakeGateway() : null,
    ]);
  });
  afterAll(async () => {
    await browser.close();
    await harness.close();
    await gateway?.close();
  });
  return {
    open: async (viewport) => {
      if (gateway !== null) {
        return openSignedInPage(browser, harness.url, gateway.wsUrl, {
          viewport,
          files: BENCH_FILES,
        });
      }
      const page = await browser.context.newPage();
      if (viewport !== undefined) await page.setViewportSize(viewport);
      await page.goto(harness.url);
      return page;
    },
  };
}

export const percentile = (values: number[], share: number) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length * share)] ?? NaN;
export const median = (values: number[]) => percentile(values, 0.5);
export const ms = (value: number) => `${value.toFixed(1)} ms`;
