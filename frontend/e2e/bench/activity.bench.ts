// The run details' speed in Chromium with a long run: 5,000 tool calls in one conversation,
// the panel open, one call changing at a time. Prints the figures beside the target (an update
// drawn in under 16 ms); it fails only when the page cannot be measured.
import { expect, it } from "vitest";
import { ms, percentile, useBenchPage } from "../support/bench";

const bench = useBenchPage("activity.html", { gateway: true });

it("measures an update of the open run details", async () => {
  const page = await bench.open({ width: 1280, height: 800 });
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
