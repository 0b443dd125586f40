import { startFakeGateway, type FakeGateway } from "@quorvantel/fake-gateway";
import { afterAll, beforeAll, beforeEach } from "vitest";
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
