// The tool-approval card's speed in Chromium: the update preview of a 20,000-line file (its
// line diff and the capped rows) drawn at once. Prints the figure beside its target; it fails
// only when the page cannot be measured.
import { afterAll, beforeAll, expect, it } from "vitest";
import type {} from "../harness/setup";
import { launchChromium, type Browser } from "../support/chromium";
import { serveHarness } from "../support/harness";
import type { BuiltPage } from "../support/preview";

let harness: BuiltPage;
let browser: Browser;

beforeAll(async () => {
  // Measure the page as it ships: the production build of React, not its checking build.
  process.env.NODE_ENV = "production";
  [harness, browser] = await Promise.all([serveHarness("cards-bench.html"), launchChromium()]);
});
afterAll(async () => {
  await browser.close();
  await harness.close();
});

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
const ms = (value: number) => `${value.toFixed(1)} ms`;

it("measures the update preview", async () => {
  const page = await browser.context.newPage();
  await page.goto(harness.url);
  await page.waitForFunction(() => window.__cardsBench !== undefined);
  const draw = (lines: number, changes: number) =>
    page.evaluate(([n, k]) => window.__cardsBench?.updatePreview(n, k) ?? NaN, [
      lines,
      changes,
    ] as const);

  // Warm-up, then the median of a few runs, for a few edits and for many.
  await draw(2_000, 10);
  const times = async (changes: number) => {
    const drawn: number[] = [];
    for (let run = 0; run < 7; run += 1) drawn.push(await draw(20_000, changes));
    return drawn;
  };
  const few = await times(20);
  const many = await times(400);
  console.log(
    [
      `update preview of a 20,000-line file, 20 edited lines: median ${ms(median(few))} of ${few.length}, slowest ${ms(Math.max(...few))} (target < 200 ms)`,
      `  the same with 400 edited lines: median ${ms(median(many))}, slowest ${ms(Math.max(...many))}`,
    ].join("\n"),
  );
  expect(few.every(Number.isFinite)).toBe(true);
  await page.close();
});
