// The reply view's speed in Chromium: a 1 MB reply drawn at once, a 200 KB reply arriving in
// 4,000 pieces, and the line diff of two 20,000-line texts with 200 changes. Prints figures
// beside their targets; it fails only when the page cannot be measured.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { MarkdownBench } from "../harness/setup";
import { launchChromium, type Browser } from "../support/chromium";
import { serveHarness } from "../support/harness";
import type { BuiltPage } from "../support/preview";

let harness: BuiltPage;
let browser: Browser;

beforeAll(async () => {
  // Measure the page as it ships: the production build of React, not its checking build.
  process.env.NODE_ENV = "production";
  [harness, browser] = await Promise.all([serveHarness("markdown.html"), launchChromium()]);
});
afterAll(async () => {
  await browser.close();
  await harness.close();
});

const percentile = (values: number[], share: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length * share)] ?? Number.NaN;
};
const median = (values: number[]) => percentile(values, 0.5);
const ms = (value: number) => `${value.toFixed(1)} ms`;

it("measures the reply view", async () => {
  const page = await browser.context.newPage();
  await page.goto(harness.url);
  await page.locator(".qv-code").first().waitFor();
  const bench = {
    render: (size: number) => page.evaluate((n) => window.__bench?.render(n) ?? NaN, size),
    renderWhole: (size: number) =>
      page.evaluate((n) => window.__bench?.renderWhole(n) ?? NaN, size),
    stream: (size: number, chunks: number) =>
      page.evaluate(([n, k]) => window.__bench?.stream(n, k) ?? [], [size, chunks] as const),
    diff: (lines: number, changes: number) =>
      page.evaluate(([n, k]) => window.__bench?.diff(n, k) ?? NaN, [lines, changes] as const),
  } satisfies Record<keyof MarkdownBench, unknown>;
  const runs = async (count: number, run: () => Promise<number>) => {
    const times: number[] = [];
    for (let at = 0; at < count; at++) times.push(await run());
    return times;
  };

  // A warm-up of each, then the median of a few runs.
  await bench.render(100_000);
  await bench.diff(2_000, 20);
  const renders = await runs(5, () => bench.render(1_000_000));
  const whole = await bench.renderWhole(1_000_000);
  const updates = await bench.stream(200_000, 4_000);
  const diffs = await runs(5, () => bench.diff(20_000, 200));

  const lines = [
    `1 MB reply drawn at once: median ${ms(median(renders))} of ${renders.length} (target < 1000 ms)`,
    `  the same with every block parsed at once (no deferral): ${ms(whole)}`,
    `200 KB reply in ${updates.length} updates: median ${ms(median(updates))}, 95th percentile ${ms(percentile(updates, 0.95))}, slowest ${ms(Math.max(...updates))} (target median < 16 ms)`,
    `line diff of 20,000 lines with 200 changes: median ${ms(median(diffs))} of ${diffs.length} (target < 250 ms)`,
  ];
  console.log(lines.join("\n"));
  expect(updates).toHaveLength(4_000);
  await page.close();
});
