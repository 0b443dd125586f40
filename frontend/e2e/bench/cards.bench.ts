// The tool-approval card's speed in Chromium: the update preview of a 20,000-line file (its
// line diff and the capped rows) drawn at once. Prints the figure beside its target; it fails
// only when the page cannot be measured.
import { expect, it } from "vitest";
import type {} from "../harness/setup";
import { median, ms, useBenchPage } from "../support/bench";

const bench = useBenchPage("cards-bench.html");

it("measures the update preview", async () => {
  const page = await bench.open();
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
