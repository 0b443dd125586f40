// The operations view in the real window: two agent commands running `sleep 30` in the real core
// are listed by the cockpit, and its "Cancel all (2)" ends both, each answered to the gateway as
// cancelled. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdtempSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { send, sentFrames, withGateway } from "./fake-gateway.mjs";
import { connectWithWorkspace, livePageFor } from "./live-workspace.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const REQUESTS = ["sleep-1", "sleep-2"];
const rowOf = (requestId) => `.qv-ops-command[data-request-id="${requestId}"]`;

const answersOf = async (gateway) =>
  (await sentFrames(gateway)).filter((frame) => frame.type === "tool_call_response" && REQUESTS.includes(frame.requestId));

/** Clicks the button whose text is exactly `text`; false when there is none. */
const clickButton = (session, text) =>
  inPage(session, "(() => { const b = [...document.querySelectorAll('button')].find((e) => e.textContent.trim() === args[0]); b?.click(); return b !== undefined; })()", text);

async function cancelBothFromTheCockpit(session, gateway) {
  const opened = await inPage(session, "(() => { const b = [...document.querySelectorAll('nav[aria-label=\"Primary\"] button')].find((e) => e.textContent.startsWith('Agents')); b?.click(); return b !== undefined; })()");
  check("the sidebar opens the operations view", opened === true);
  await waitFor(() => inPage(session, "document.querySelector('[data-view=\"operations\"]') !== null"), 10000);
  for (const requestId of REQUESTS) {
    await send(gateway, { type: "tool_call_request", data: { tool: "run_command", requestId, args: { command: "sleep 30" }, conversationId: "conv-1" } });
  }
  const listed = await waitFor(() => inPage(session, "args.every((id) => document.querySelector(`.qv-ops-command[data-request-id=\"${id}\"][data-tone=\"wait\"]`) !== null)", ...REQUESTS), 15000);
  check("both running commands are listed", listed === true);
  const summary = await inPage(session, "document.querySelector('[aria-label=\"Operation summary\"]')?.textContent ?? null");
  check("the summary counts two running commands", summary?.includes("2Running commands"), summary);
  await saveScreenshot(session, "operations-running");

  const started = Date.now();
  check("the cockpit offers Cancel all (2)", await clickButton(session, "Cancel all (2)"));
  const answers = await waitFor(async () => {
    const found = await answersOf(gateway);
    return found.length === 2 ? found : null;
  }, 15000);
  const seconds = (Date.now() - started) / 1000;
  check("both commands end long before their 30 s", answers !== null && seconds < 20, { seconds });
  check("each is answered as cancelled on desktop", answers?.every((answer) => answer.success === false && answer.error === "command cancelled on desktop") === true, answers);
  const ended = await waitFor(() => inPage(session, "args.every((id) => document.querySelector(`.qv-ops-command[data-request-id=\"${id}\"]`)?.textContent.includes('cancelled'))", ...REQUESTS), 10000);
  check("both rows read cancelled", ended === true, await inPage(session, "document.querySelector(args[0])?.textContent ?? null", rowOf(REQUESTS[0])));
  const noButton = await inPage(session, "![...document.querySelectorAll('button')].some((b) => b.textContent.startsWith('Cancel all'))");
  check("Cancel all goes once nothing runs", noButton === true);
  await saveScreenshot(session, "operations-cancelled");
}

await runScenario("operations", async () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "qv-operations-e2e-")));
  try {
    await withGateway((gateway) => withApp(async (session) => {
      await connectWithWorkspace(session, gateway, root);
      await cancelBothFromTheCockpit(session, gateway);
    }, { url: livePageFor(gateway) }));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  console.log(`screenshots in ${options.out}`);
});
