import { DEMO_ACCOUNT, startFakeGateway, type FakeGateway } from "@quorvantel/fake-gateway";
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach } from "vitest";
import type { SignInHarnessSetup } from "../harness/setup";
import { launchChromium, type Browser } from "./chromium";
import { serveHarness } from "./harness";
import type { BuiltPage } from "./preview";

/** What a file's browser tests share: the gateway, the page built against it, Chromium. */
export interface SignInPage {
  readonly gateway: FakeGateway;
  readonly harness: BuiltPage;
  readonly browser: Browser;
}

/**
 * Starts a fake gateway, the sign-in harness page built against it and Chromium once for the
 * file; before each test the gateway is cleared and `installRoutes` fills it again.
 */
export function useSignInPage(
  installRoutes: (gateway: FakeGateway) => void,
  entry = "sign-in.html",
): SignInPage {
  let started: SignInPage | undefined;
  beforeAll(async () => {
    const gateway = await startFakeGateway();
    const harness = await serveHarness(entry, { gatewayUrl: gateway.httpUrl });
    started = { gateway, harness, browser: await launchChromium() };
  });
  afterAll(async () => {
    await started?.browser.close();
    await started?.harness.close();
    await started?.gateway.close();
  });
  beforeEach(() => {
    current().gateway.clear();
    installRoutes(current().gateway);
  });
  const current = (): SignInPage => {
    if (started === undefined) throw new Error("the sign-in page runs only inside its tests");
    return started;
  };
  return {
    get gateway() {
      return current().gateway;
    },
    get harness() {
      return current().harness;
    },
    get browser() {
      return current().browser;
    },
  };
}

/**
 * Opens the file's harness page in a new tab (or loads it again in `page`) with this set-up;
 * `prepare` readies the tab before the page loads.
 */
export async function openSignInHarness(
  env: SignInPage,
  setup: SignInHarnessSetup,
  { page, prepare }: { page?: Page; prepare?: (page: Page) => Promise<void> } = {},
): Promise<Page> {
  const opened = page ?? (await env.browser.context.newPage());
  await prepare?.(opened);
  await opened.addInitScript((value) => {
    window.__QV_HARNESS__ = value;
  }, setup);
  await opened.goto(env.harness.url);
  return opened;
}

/** Fills the sign-in form inside `scope` with the account's email and password and sends it. */
export async function submitSignIn(
  scope: Page | Locator,
  { email, password }: { email: string; password: string } = DEMO_ACCOUNT,
): Promise<void> {
  await scope.getByLabel("Email", { exact: true }).fill(email);
  await scope.getByLabel("Password", { exact: true }).fill(password);
  await scope.getByRole("button", { name: "Sign in", exact: true }).click();
}
