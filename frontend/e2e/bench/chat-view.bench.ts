// The chat list's speed in Chromium: a 2,000-item conversation opened at once, and a reply
// streaming 50 tokens a second, counting which rows re-render. Prints figures beside their
// targets; it fails only when the page cannot be measured or another row re-renders.
import { expect, it } from "vitest";
import { median, ms, useBenchPage } from "../support/bench";

const bench = useBenchPage("chat-bench.html");

it("measures the chat list", async () => {
  const page = await bench.open();
  await page.waitForFunction(() => window.__chatBench !== undefined);
  const open = (count: number) =>
    page.evaluate((n) => {
      if (window.__chatBench === undefined) throw new Error("no benchmark in the page");
      return window.__chatBench.open(n);
    }, count);

  // Warm-up: the first draws also load the highlighter and compile the page's code.
  for (let run = 0; run < 3; run += 1) await open(2_000);
  const opens = [];
  for (let run = 0; run < 7; run += 1) opens.push(await open(2_000));
  const stream = await page.evaluate(() => {
    if (window.__chatBench === undefined) throw new Error("no benchmark in the page");
    return window.__chatBench.stream(2_000, 100, 50);
  });

  console.log(
    [
      `2,000-item conversation opened: drawn and laid out median ${ms(median(opens.map((o) => o.drawn)))}, settled (two frames) median ${ms(median(opens.map((o) => o.settled)))} of ${opens.length}, ${opens[0]?.rows ?? 0} rows in the page (target < 300 ms)`,
      `  settled: fastest ${ms(Math.min(...opens.map((o) => o.settled)))}, slowest ${ms(Math.max(...opens.map((o) => o.settled)))}`,
      `reply streaming 50 tokens/s for 100 tokens: the streaming row ran ${stream.streamingRenders} times, other rows that ran: ${stream.otherRows.length} (target 0); update median ${ms(median(stream.times))}, slowest ${ms(Math.max(...stream.times))}`,
    ].join("\n"),
  );
  expect(stream.streamingRenders).toBeGreaterThanOrEqual(100);
  expect(stream.otherRows).toEqual([]);
  await page.close();
});
