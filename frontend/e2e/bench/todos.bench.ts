// The TODO view with the scanner's cap of items in Chromium: enriching, sorting and drawing the
// first rows of 2,500 items after a scan (target under 200 ms). Prints the figures; it fails only
// when the page cannot be measured.
import { expect, it } from "vitest";
import { median, ms, useBenchPage } from "../support/bench";
import type { TodoBench } from "../harness/setup";

const bench = useBenchPage("todos.html", { gateway: true });

it("measures a scan of 2,500 items to its first rows", async () => {
  const page = await bench.open({ width: 1280, height: 820 });
  const runs: Awaited<ReturnType<TodoBench["scan"]>>[] = [];
  // Every run but the first alternates the size, so each one draws a new list.
  for (const count of [2500, 2499, 2500, 2499, 2500, 2499, 2500]) {
    const run = await page.evaluate((size) => window.__todoBench?.scan(size), count);
    if (run === undefined) throw new Error("the page offers no TODO bench");
    runs.push(run);
  }
  const measured = runs.slice(1);
  const pick = (key: keyof (typeof runs)[number]): number[] => measured.map((run) => run[key]);
  console.log(
    [
      `TODO view, 2,500 items (median of ${measured.length} scans after a first one):`,
      `  scan to the first frame with its rows: ${ms(median(pick("scanToFirstRows")))} (first scan ${ms(runs[0]?.scanToFirstRows ?? NaN)}; target < 200 ms)`,
      `  scan with its sync to the gateway done: ${ms(median(pick("scanToStore")))}`,
      `  enrichment alone: ${ms(median(pick("enrich")))}, sort alone: ${ms(median(pick("sort")))}`,
      `  rows in the page (windowed): ${runs[0]?.rowsInPage ?? 0}`,
    ].join("\n"),
  );
  expect(runs.every((run) => run.rowsInPage > 0)).toBe(true);
  await page.close();
});
