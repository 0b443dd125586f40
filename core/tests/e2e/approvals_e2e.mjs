// A tool request that waits for the user's yes, end to end: the real page over the real bridge
// in permission mode "ask", the fake gateway opening the approval and resolving the decision it
// records, the approval card drawn in the real window, and the real core running git once
// approved. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { execFileSync } from "node:child_process";
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { send, sentFrames, withGateway } from "./fake-gateway.mjs";
import { connectWithWorkspace, livePageFor } from "./live-workspace.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const COMMAND = "git status --short";
const ROW = `[aria-label="Run: ${COMMAND}"]`;

function makeWorkspace() {
  const root = realpathSync(mkdtempSync(join(tmpdir(), "qv-approvals-e2e-")));
  execFileSync("git", ["-C", root, "init", "-q", "-b", "main"], { stdio: "ignore" });
  writeFileSync(join(root, "notes.txt"), "draft\n");
  return root;
}

const framesOf = async (gateway, type) => (await sentFrames(gateway)).filter((frame) => frame.type === type);

async function approveACommand(session, gateway) {
  await inPage(session, "window.__e2e.openConversation('conv-1', 'ask')");
  const tool = { tool: "run_command", args: { command: COMMAND }, conversationId: "conv-1" };
  await send(gateway, { type: "tool_call_request", data: { ...tool, requestId: "ask-1" } });
  await send(gateway, {
    type: "tool_approval_required",
    data: { toolRunId: "ask-1", toolName: tool.tool, summary: "Check what changed", toolArgs: tool.args, conversationId: "conv-1" },
  });
  const shown = await waitFor(() => inPage(session, "document.querySelector(args[0]) !== null", ROW), 15000);
  check("the approval card shows the command's intent", shown === true);
  const focused = await inPage(session, "document.activeElement?.textContent ?? null");
  check("the focus is on the details toggle, not on Approve", focused === "Show technical details", focused);
  await saveScreenshot(session, "approval-card");
  check("nothing runs before the decision", (await framesOf(gateway, "tool_call_response")).length === 0);

  await inPage(session, "[...document.querySelector(args[0]).querySelectorAll('button')].find((b) => b.textContent === 'Approve').click()", ROW);
  const answers = await waitFor(async () => {
    const found = await framesOf(gateway, "tool_call_response");
    return found.length > 0 ? found : null;
  }, 20000);
  const [answer] = answers ?? [];
  check("the decision reaches the gateway once", (await framesOf(gateway, "tool_approval_decision")).length === 1);
  check("the approved command runs in the workspace and answers once", answers?.length === 1 && answer.success === true && answer.result?.stdout === "?? notes.txt\n", answers);
  const gone = await waitFor(() => inPage(session, "document.querySelector(args[0]) === null", ROW), 10000);
  check("the row goes once the gateway resolved the approval", gone === true);
  await saveScreenshot(session, "approval-resolved");
}

await runScenario("approvals", async () => {
  const root = makeWorkspace();
  try {
    await withGateway((gateway) => withApp(async (session) => {
      await connectWithWorkspace(session, gateway, root);
      await approveACommand(session, gateway);
    }, { url: livePageFor(gateway) }));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
  console.log(`screenshots in ${options.out}`);
});
