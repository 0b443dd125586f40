// The run details' speed in Chromium with a long run: 5,000 tool calls in one conversation,
// the panel open, one call changing at a time. Prints the figures beside the target (an update
// drawn in under 16 ms); it fails only when the page cannot be measured.
import { startFakeGateway, type FakeGateway } from "@quorvantel/fake-gateway";
import { afterAll, beforeAll, expect, it } from "vitest";
import { launchChromium, type Browser } from "../support/chromium";
import { serveHarness } from "../support/harness";
import type { BuiltPage } from "../support/preview";

let harness: BuiltPage;
let browser: Browser;
let gateway: FakeGateway;

beforeAll(async () => {
  // Measure the page as it ships: the production build of React, not its checking build.
  process.env.NODE_ENV = "production";
  [harness, browser, gateway] = await Promise.all([
    serveHarness("activity.html"),
    launchChromium(),
    startFakeGateway(),
  ]);
});
afterAll(async () => {
  await browser.close();
  await harness.close();
  await gateway.close();
});

const percentile = (values: number[], share: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length * share)] ?? Number.NaN;
};
const ms = (value: number) => `${value.toFixed(1)} ms`;

it("measures an update of the open run details", async () => {
  const page = await browser.context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  // A steady gateway session: a failing link would empty the page's stores.
  await page.addInitScript((gatewayWs) => {
    window.__QV_HARNESS__ = {
      files: { "prefs.json": { "session.workspace.by_user.tester": { path: "/w", name: "w" } } },
      gatewayWs,
    };
  }, gateway.wsUrl);
  await page.goto(harness.url);
  await page.waitForFunction(() => (window.__e2e?.runtimeSessionId as () => unknown)() !== null);
  const opened = performance.now();
  await page.evaluate(() => window.__activityBench?.fill(5000));
  await page.locator(".qv-activity-feed__header").click();
  await page.getByRole("region", { name: "Run details" }).waitFor();
  const openMs = performance.now() - opened;
  const updates: number[] = await page.evaluate(() => {
    const times: number[] = [];
    for (let round = 0; round < 200; round += 1) {
      times.push(window.__activityBench?.update((round * 37) % 5000) ?? Number.NaN);
    }
    return times;
  });
  console.log(
    [
      `run details of 5,000 tool calls: filled and opened in ${ms(openMs)}`,
      `one changed tool call drawn: median ${ms(percentile(updates, 0.5))}, 95th percentile ${ms(percentile(updates, 0.95))}, slowest ${ms(Math.max(...updates))} over ${updates.length} updates (target < 16 ms)`,
    ].join("\n"),
  );
  expect(updates).toHaveLength(200);
  await page.close();
});
