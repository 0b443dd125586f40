// The operations view's speed in Chromium: the context picker's filter over 100,000 indexed
// files, typed one key at a time (target: under 16 ms per keystroke), and the view opened while
// a command streams 1,000 chunks a second (long tasks over 50 ms reported). Prints the figures;
// it fails only when the page cannot be measured.
import type { Page } from "playwright-core";
import { beforeEach, expect, it } from "vitest";
import { ms, percentile, useBenchPage } from "../support/bench";

const bench = useBenchPage("operations.html", { gateway: true });
let page: Page;

beforeEach(async () => {
  page = await bench.open({ width: 1280, height: 800 });
});

const spread = (values: number[]) =>
  `median ${ms(percentile(values, 0.5))}, 95th percentile ${ms(percentile(values, 0.95))}, slowest ${ms(Math.max(...values))}`;

it("measures the context picker's filter over 100,000 files", async () => {
  await page.evaluate(() => window.__operationsBench?.index(100_000));
  await page.getByText("packages/pkg-0/src/module-0.ts").waitFor();
  // A path typed key by key (narrowing, then the last matches), a text that matches nothing
  // (every path read), and the filter cleared key by key (widening again).
  const typed = "packages/pkg-42/src/module-99";
  const texts = [
    ...Array.from(typed, (_, at) => typed.slice(0, at + 1)),
    ..."zzzz".split("").map((_, at) => "z".repeat(at + 1)),
    ...Array.from(typed, (_, at) => typed.slice(0, typed.length - at - 1)),
  ];
  const keystrokes: number[] = await page.evaluate(
    (all) => all.map((text) => window.__operationsBench?.type(text) ?? Number.NaN),
    texts,
  );
  const noMatch = keystrokes.slice(typed.length, typed.length + 4);
  console.log(
    [
      `context picker over 100,000 files: ${spread(keystrokes)} over ${keystrokes.length} keystrokes (target < 16 ms)`,
      `a filter matching no path (all 100,000 read): ${spread(noMatch)}`,
    ].join("\n"),
  );
  expect(keystrokes.every(Number.isFinite)).toBe(true);
});

it("measures opening the view while a command streams 1,000 chunks a second", async () => {
  const result = await page.evaluate(() => window.__operationsBench?.openWhileStreaming(1000, 5));
  expect(result).toBeDefined();
  if (result === undefined) return;
  const { openMs, chunks, elapsed, longTasks } = result;
  console.log(
    [
      `operations view opened in ${ms(openMs)} while streaming`,
      `${chunks} chunks in ${elapsed.toFixed(1)} s (${(chunks / elapsed).toFixed(0)} a second)`,
      `long tasks over 50 ms: ${longTasks.length}${longTasks.length > 0 ? ` (${longTasks.map(ms).join(", ")})` : ""}`,
    ].join("\n"),
  );
});
