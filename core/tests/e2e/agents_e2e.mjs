// A background agent end to end in the real window: the real page over the real bridge, the
// demo gateway's scripted agent. The agent is spawned from the "Agents" view, waits for the
// approval of its test run, is approved from its row and becomes ready for review, with its
// logs and timeline loaded. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdtempSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { sentFrame, withGateway } from "./fake-gateway.mjs";
import { connectWithWorkspace, livePageFor } from "./live-workspace.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const TASK = "Make the flaky upload test pass";
const ROW = `article[aria-label="${TASK}"]`;

/** Clicks the button with this text inside the element the selector names (the page when none). */
const click = (session, text, within = "body") =>
  inPage(
    session,
    "{ const button = [...document.querySelector(args[0]).querySelectorAll('button')].find((b) => b.textContent.includes(args[1]) && !b.disabled); button?.click(); return button !== undefined; }",
    within,
    text,
  );

/** The lane (by its label) that holds the agent's row, once it is there. */
const laneOf = (session) =>
  inPage(session, "document.querySelector(args[0])?.closest('section.qv-agent-lane')?.getAttribute('aria-label') ?? null", ROW);

async function spawnAndApprove(session, gateway) {
  check("the Agents view opens", await click(session, "Agents", 'nav[aria-label="Primary"]'));
  const form = await waitFor(() => inPage(session, "document.querySelector('.qv-agent-spawn__task') !== null"), 10000);
  check("the agent panel is shown", form === true);
  // Typed as React sees typing: the value through the element's own setter, then an input event.
  await inPage(
    session,
    "{ const area = document.querySelector('.qv-agent-spawn__task'); Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, args[0]); area.dispatchEvent(new Event('input', { bubbles: true })); return true; }",
    TASK,
  );
  check("Spawn agent is pressed", await click(session, "Spawn agent"));
  const spawn = await sentFrame(gateway, (frame) => frame.type === "background.agent.spawn");
  check("the spawn request names the task and the open workspace", spawn?.data?.task === TASK && spawn?.data?.config?.workspaceId?.startsWith("desktop:") === true, spawn);
  const waiting = await waitFor(async () => ((await laneOf(session)) === "Needs approval" ? true : null), 20000);
  check("the agent waits for its tool approval in Needs approval", waiting === true, await laneOf(session));
  await saveScreenshot(session, "agent-waiting");

  check("Approve tool is pressed", await click(session, "Approve tool", ROW));
  const approval = await sentFrame(gateway, (frame) => frame.type === "background.agent.approve.tool");
  check("the tool approval reaches the gateway", approval?.data?.toolCallId === "tool-1" && approval?.data?.decision === "approve", approval);
  const ready = await waitFor(async () => ((await laneOf(session)) === "Ready for review" ? true : null), 20000);
  check("the agent becomes ready for review", ready === true, await laneOf(session));

  // One action at a time per row: each button is pressed once the one before has finished.
  check("Logs is pressed", await waitFor(() => click(session, "Logs", ROW), 5000));
  const logs = await waitFor(() => inPage(session, "document.querySelector(args[0]).textContent.includes('npm test: 48 passed')", ROW), 15000);
  check("Timeline is pressed", await waitFor(() => click(session, "Timeline", ROW), 5000));
  const timeline = await waitFor(() => inPage(session, "document.querySelector('aside[aria-label=\"Work detail\"]').textContent.includes('Tests passed')"), 15000);
  const loaded = logs === true && timeline === true;
  check("the row's logs and the detail's timeline are loaded", loaded === true);
  await saveScreenshot(session, "agent-ready-for-review");
}

await runScenario("agents", async () => {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "qv-agents-e2e-")));
  try {
    await withGateway(
      (gateway) =>
        withApp(async (session) => {
          await connectWithWorkspace(session, gateway, root);
          await spawnAndApprove(session, gateway);
        }, { url: livePageFor(gateway) }),
      ["--demo-agent"],
    );
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  console.log(`screenshots in ${options.out}`);
});
