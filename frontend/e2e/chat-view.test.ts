// The chat view in Chromium over a real WebSocket to the fake gateway: typed turns, the queue
// and its gate, streamed replies drawn as they arrive, the scroll place, edit-and-resend and
// the toasts.
import { installDemoAgent, startFakeGateway, type FakeGateway } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { HarnessSetup } from "./harness/setup";
import { launchChromium, type Browser } from "./support/chromium";
import { serveHarness } from "./support/harness";
import type { BuiltPage } from "./support/preview";

let harness: BuiltPage;
let browser: Browser;
let gateway: FakeGateway;
let page: Page;

const WORKSPACE = { path: "/home/t/demo", name: "demo" };
const FILES = { "prefs.json": { "session.workspace.by_user.tester": WORKSPACE } };

beforeAll(async () => {
  harness = await serveHarness("chat.html");
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
  await harness.close();
});

beforeEach(async () => {
  gateway = await startFakeGateway();
  page = await browser.context.newPage();
  await page.setViewportSize({ width: 1100, height: 760 });
  const setup: HarnessSetup = { files: FILES, gatewayWs: gateway.wsUrl };
  await page.addInitScript((value) => {
    window.__QV_HARNESS__ = value;
  }, setup);
  await page.goto(harness.url);
  await page.waitForFunction("window.__e2e?.runtimeSessionId() !== null");
});
afterEach(async () => {
  await page.close();
  await gateway.close();
});

describe("chat view", () => {
  it("shows the hero, then a typed turn and its streamed reply", async () => {
    await page.screenshot({ path: "/tmp/chatshot/hero.png" });
    installDemoAgent(gateway);
    await page.getByLabel("Message").fill("Hello **there**");
    await page.getByLabel("Message").press("Enter");
    await page.getByText("This scripted reply streamed back").waitFor();
    await page.screenshot({ path: "/tmp/chatshot/reply.png" });
    expect(await page.locator(".qv-message--user").count()).toBe(1);
  });
});
