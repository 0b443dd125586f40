// A chat in the real window: the gateway relays a user's turn made elsewhere, then streams the
// agent's reply; the sidebar lists both as one conversation and the store keeps them. Run
// through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { control, send, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const CONVERSATION = "e2e-conversation";
const REPLY = ["The README ", "explains how to ", "[QUOR_VERIFICATION]build and run[/QUOR_VERIFICATION] the app."];

const chatRows = (session) =>
  inPage(session, `[...document.querySelectorAll(".qv-sidebar__chat")].map((row) => row.textContent)`);

async function chat(session, gateway) {
  const sessionId = await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 20000);
  check("the page holds a gateway session", typeof sessionId === "string", sessionId);

  await send(gateway, {
    type: "user_message",
    data: {
      conversationId: CONVERSATION,
      messageId: "turn-1",
      message: "Summarise the README",
      timestamp: new Date().toISOString(),
    },
  });
  await control(gateway, "stream-reply", { conversationId: CONVERSATION, messageId: "reply-1", chunks: REPLY });

  const stored = await waitFor(async () => {
    const messages = await inPage(session, "window.__e2e.messages()");
    return messages?.length === 2 ? messages : null;
  }, 10000);
  check(
    "the turn and the reply are stored in order, the reply without marker tags",
    stored?.[0]?.id === "turn-1" && stored?.[1]?.id === "reply-1" &&
      stored?.[1]?.content === "The README explains how to build and run the app.",
    stored,
  );
  const rows = await waitFor(async () => {
    const list = await chatRows(session);
    return list?.length === 1 && list[0].includes("2 messages") ? list : null;
  }, 10000);
  check("the sidebar lists one conversation titled by the turn, with two messages", rows?.[0]?.includes("Summarise the README") === true, rows ?? (await chatRows(session)));
  const records = await inPage(session, "window.__e2e.conversations().map((record) => [record.id, record.messageCount])");
  check("the session keeps one conversation record", JSON.stringify(records) === JSON.stringify([[CONVERSATION, 2]]), records);
  await saveScreenshot(session, "chat");
}

await runScenario("chat", () =>
  withGateway(async (gateway) => {
    const folder = join(process.env.QV_E2E_SCRATCH, "project");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "README.md"), "# Project\n\nBuild with make, run with ./app.\n");
    const query = new URLSearchParams({ gateway: gateway.ws, workspace: folder });
    await withApp((session) => chat(session, gateway), { url: `app://localhost/e2e/harness/native-chat.html?${query}` });
    console.log(`screenshots in ${options.out}`);
  }),
);
