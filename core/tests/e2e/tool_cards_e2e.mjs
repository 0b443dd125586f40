// Tool calls that wait for the user's yes, seen in the conversation: the real page over the real
// bridge in permission mode "ask", the fake gateway opening each approval and resolving the
// decision it records, the real core editing a file of a temporary workspace and running a shell
// command. The approval strip holds the decision; once approved, the call's card shows the diff
// (or the command), its run with the command's live output, and how it ended. Run through
// run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdtempSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { send, sentFrames, withGateway } from "./fake-gateway.mjs";
import { connectWithWorkspace, livePageFor } from "./live-workspace.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const BEFORE = ["export function greet(name) {", "  return `Hello, ${name}`;", "}", ""].join("\n");
const AFTER = ["export function greet(name) {", "  return `Hello, ${name}!`;", "}", ""].join("\n");
// Prints, then waits for the scenario's go-ahead, so the run is seen while its output arrives.
const COMMAND = "echo building; echo 'one warning' >&2; while [ ! -e go ]; do sleep 0.05; done; echo built";

function makeWorkspace() {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "qv-tool-cards-e2e-")));
  mkdirSync(join(root, "src"));
  writeFileSync(join(root, "src", "greet.js"), BEFORE);
  return root;
}

const card = (index) => `document.querySelectorAll('.qv-tool-card')[${index}]`;
const stripRow = (title) => `document.querySelector('[aria-label="${title}"]')`;
const clickIn = (session, root, label) =>
  inPage(session, `[...(${root}).querySelectorAll('button')].find((b) => b.textContent === args[0]).click()`, label);

/** Records every status the card at `index` shows, in order, from now on. */
const watchStatuses = (session, index) =>
  inPage(session, `(() => {
    window.__seen = [];
    const note = () => {
      const status = ${card(index)}?.querySelector('.qv-card-badge')?.dataset.status;
      if (status !== undefined && window.__seen.at(-1) !== status) window.__seen.push(status);
    };
    new MutationObserver(note).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    return true;
  })()`);
const statusOf = (session, index) => inPage(session, `${card(index)}?.querySelector('.qv-card-badge')?.dataset.status ?? null`);

async function requestWithApproval(gateway, requestId, tool, args, summary) {
  await send(gateway, { type: "tool_call_request", data: { tool, args, requestId, conversationId: "conv-1" } });
  await send(gateway, {
    type: "tool_approval_required",
    data: { toolRunId: requestId, toolName: tool, summary, toolArgs: args, conversationId: "conv-1" },
  });
}

async function answerOf(gateway, requestId) {
  return waitFor(async () => (await sentFrames(gateway)).find((frame) => frame.type === "tool_call_response" && frame.requestId === requestId) ?? null, 20000);
}

async function approveAnEdit(session, gateway, root) {
  await requestWithApproval(gateway, "edit-1", "update_file", { path: "src/greet.js", content: AFTER }, "Add an exclamation mark");
  const strip = await waitFor(() => inPage(session, `${stripRow("Edit greet.js")} !== null`), 15000);
  check("the approval strip shows the edit", strip === true);
  check("the card stays out of the way while the strip holds the decision", (await inPage(session, `${card(0)} === undefined`)) === true);
  await saveScreenshot(session, "tool-card-strip");

  await watchStatuses(session, 0);
  await clickIn(session, stripRow("Edit greet.js"), "Approve");
  const answer = await answerOf(gateway, "edit-1");
  check("the approved edit runs and answers", answer?.success === true, answer);
  const done = await waitFor(async () => (await statusOf(session, 0)) === "completed", 10000);
  const seen = await inPage(session, "window.__seen");
  check("the card shows the run and its end", done && seen.includes("executing") && seen.at(-1) === "completed", seen);
  const diff = await inPage(session, `[...${card(0)}.querySelectorAll('.qv-line-diff__row--add, .qv-line-diff__row--remove')].map((row) => row.textContent)`);
  check("the card shows the edit as a line diff", JSON.stringify(diff) === JSON.stringify(["2·−  return `Hello, ${name}`;", "·2+  return `Hello, ${name}!`;"]), diff);
  const heading = await inPage(session, `${card(0)}.querySelector('.qv-tool-preview__heading').textContent`);
  check("the diff is headed with the file and its line counts", heading === "Update src/greet.js 4 → 4 lines", heading);
  check("the file was edited in the workspace", readFileSync(join(root, "src", "greet.js"), "utf8") === AFTER);
  await saveScreenshot(session, "tool-card-completed");
}

async function approveACommand(session, gateway, root) {
  await requestWithApproval(gateway, "run-1", "run_command", { command: COMMAND }, "Build the project");
  const strip = await waitFor(() => inPage(session, `[...document.querySelectorAll('.qv-approval')].some((row) => row.textContent.includes('Approve'))`), 15000);
  check("the approval strip shows the command", strip === true);
  const row = `[...document.querySelectorAll('.qv-approval')].find((row) => row.textContent.includes('Approve'))`;
  await clickIn(session, row, "Approve");

  const live = await waitFor(() => inPage(session, `${card(1)}?.querySelector('.qv-tool-card__output')?.textContent ?? null`), 15000);
  check("the running command's output streams into its card", live === "building\n", live);
  const stderr = await waitFor(() => inPage(session, `${card(1)}?.querySelector('.qv-tool-card__output--stderr')?.textContent ?? null`), 5000);
  check("its error output is shown apart", stderr === "one warning\n", stderr);
  check("the card says it is executing", (await statusOf(session, 1)) === "executing");
  await saveScreenshot(session, "tool-card-live-output");

  writeFileSync(join(root, "go"), "");
  const answer = await answerOf(gateway, "run-1");
  check("the command ends and answers with its output", answer?.success === true && answer.result?.stdout === "building\nbuilt\n", answer);
  const done = await waitFor(async () => (await statusOf(session, 1)) === "completed", 10000);
  check("the card ends completed, its live output put away", done && (await inPage(session, `${card(1)}.querySelector('.qv-tool-card__live') === null`)) === true);
  await saveScreenshot(session, "tool-card-command-completed");
}

await runScenario("tool_cards", async () => {
  const root = makeWorkspace();
  try {
    await withGateway((gateway) => withApp(async (session) => {
      await connectWithWorkspace(session, gateway, root);
      await inPage(session, "window.__e2e.openConversation('conv-1', 'ask')");
      await approveAnEdit(session, gateway, root);
      await approveACommand(session, gateway, root);
    }, { url: livePageFor(gateway) }));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  console.log(`screenshots in ${options.out}`);
});
