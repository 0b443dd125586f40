// What the browser tests of a harness page over a real WebSocket share: the page built once for
// the file with Chromium beside it, a fresh fake gateway for each test, the page opened signed in
// with a workspace once its gateway session is up, and the reach into the page's window.__e2e.
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import {
  startFakeGateway,
  type FakeGateway,
  type FakeGatewayOptions,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll } from "vitest";
import type { HarnessSetup } from "../harness/setup";
import { launchChromium, type Browser } from "./chromium";
import { serveHarness } from "./harness";
import type { BuiltPage } from "./preview";

export interface Viewport {
  width: number;
  height: number;
}

/** The workspace the harness pages open for their test user unless told another. */
export const TEST_WORKSPACE = { path: "/home/t/demo", name: "demo" };

/** Store files with `workspace` open for the harness pages' test user. */
export function workspaceFiles(workspace = TEST_WORKSPACE): HarnessSetup["files"] {
  return { "prefs.json": { "session.workspace.by_user.tester": workspace } };
}

/**
 * Opens a harness page in a new tab, signed in with the store files given, its gateway session
 * on `gatewayWs`; answers once the page has its runtime session (before that its stores may
 * still be emptied by a failing link).
 */
export async function openSignedInPage(
  browser: Browser,
  url: string,
  gatewayWs: string,
  {
    viewport,
    files = workspaceFiles(),
  }: { viewport?: Viewport | undefined; files?: HarnessSetup["files"] } = {},
): Promise<Page> {
  const page = await browser.context.newPage();
  if (viewport !== undefined) await page.setViewportSize(viewport);
  const setup: HarnessSetup = { files, gatewayWs };
  await page.addInitScript((value) => {
    window.__QV_HARNESS__ = value;
  }, setup);
  await page.goto(url);
  await untilInPage(page, "e2e.runtimeSessionId() !== null");
  return page;
}

/** Waits in the page until the expression over window.__e2e (named `e2e`) holds. */
export async function untilInPage(page: Page, expression: string, timeout?: number): Promise<void> {
  await page.waitForFunction(
    `(() => { const e2e = window.__e2e; return ${expression}; })()`,
    undefined,
    timeout === undefined ? undefined : { timeout },
  );
}

/** Calls a function the harness page offers on window.__e2e and answers its result. */
export function callInPage<T>(page: Page, name: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ([fn, values]) =>
      (window.__e2e as Record<string, (...a: unknown[]) => unknown>)[fn]?.(...values),
    [name, args] as const,
  ) as Promise<T>;
}

/** The frames of this type the gateway received, in order. */
export const framesOfType = (gateway: FakeGateway, type: string) =>
  gateway.frames.flatMap(({ frame }) => (frame?.type === type ? [frame] : []));

/** Saves a picture of the page under QV_SCREENSHOT_DIR, when that is set. */
export async function saveScreenshot(
  page: Page,
  name: string,
  options: { fullPage?: boolean } = {},
): Promise<void> {
  const folder = process.env.QV_SCREENSHOT_DIR;
  if (folder === undefined) return;
  await mkdir(folder, { recursive: true });
  await page.screenshot({ path: join(folder, `${name}.png`), ...options });
}

export interface GatewayHarness {
  readonly browser: Browser;
  /** Starts this test's fake gateway; it is closed after the test. */
  startGateway: (options?: FakeGatewayOptions) => Promise<FakeGateway>;
  /** Opens the page on this test's gateway (see openSignedInPage); it is closed after the test. */
  openPage: (options?: { viewport?: Viewport | undefined }) => Promise<Page>;
  /** untilInPage and callInPage on the page the test opened last. */
  until: (expression: string, timeout?: number) => Promise<void>;
  call: <T>(name: string, ...args: unknown[]) => Promise<T>;
}

/** Builds and serves the harness page `entry` with Chromium for the file's tests. */
export function useGatewayHarness(entry: string): GatewayHarness {
  let harness: BuiltPage | undefined;
  let browser: Browser | undefined;
  let gateway: FakeGateway | undefined;
  let page: Page | undefined;
  beforeAll(async () => {
    [harness, browser] = await Promise.all([serveHarness(entry), launchChromium()]);
  });
  afterAll(async () => {
    await browser?.close();
    await harness?.close();
  });
  afterEach(async () => {
    await page?.close();
    await gateway?.close();
    page = undefined;
    gateway = undefined;
  });
  const opened = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`no ${what} yet: the test has not opened one`);
    return value;
  };
  return {
    get browser() {
      return opened(browser, "browser");
    },
    startGateway: async (options) => {
      gateway = await startFakeGateway(options);
      return gateway;
    },
    openPage: async ({ viewport } = {}) => {
      const { wsUrl } = opened(gateway, "gateway");
      page = await openSignedInPage(
        opened(browser, "browser"),
        opened(harness, "page").url,
        wsUrl,
        {
          viewport,
        },
      );
      return page;
    },
    until: (expression, timeout) => untilInPage(opened(page, "page"), expression, timeout),
    call: (name, ...args) => callInPage(opened(page, "page"), name, ...args),
  };
}
