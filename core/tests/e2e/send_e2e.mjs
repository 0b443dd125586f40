// Sending in the real window against the demo gateway's scripted agent: the reply and intent
// tables run in WebKit's own engine, a turn sent through the chat's send function is answered
// and kept beside its turn, and a command from another device is answered with the reply's
// text. Run through run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { control, sentFrame, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const WELCOME = "demo-welcome";
const scripted = (said) => `You said: "${said}". This scripted reply streamed back from the demo gateway.`;

const messages = (session) => inPage(session, "window.__e2e.messages()");
const storedCount = (session, count) =>
  waitFor(async () => {
    const stored = await messages(session);
    return stored?.length === count ? stored : null;
  }, 20000);
const brief = (message) => message && { id: message.id, role: message.role, content: message.content, origin: message.origin };

async function classifiers(session) {
  const report = await inPage(session, "window.__e2e.classifiers()");
  check(`the ${report.cases} reply and intent cases give their answers in WebKit`, report.mismatches.length === 0, report.mismatches);
  // The fault both lower-cased forms mend: this engine's Turkish rules turn "I" into dotless "ı".
  check(
    'WebKit lower-cases "DO IT" and "Implement the login page" by Turkish rules with a dotless ı',
    report.engineTurkish["DO IT"] === "do ıt" && report.engineTurkish["Implement the login page"] === "ımplement the login page",
    report.engineTurkish,
  );
  check("the page's Turkish lower-casing agrees with WebKit's on every case", report.turkishDisagrees.length === 0, report.turkishDisagrees);
}

async function sendTurn(session, gateway) {
  const outcome = await inPage(session, "window.__e2e.send(args[0])", "Summarise the README");
  check("the send function hands the turn over", outcome === "sent", outcome);
  const stored = await storedCount(session, 4);
  const [turn, reply] = stored?.slice(2) ?? [];
  check(
    "the scripted reply is kept beside the turn whose id it carries",
    turn?.role === "user" && turn?.content === "Summarise the README" &&
      reply?.role === "assistant" && reply?.id === turn?.id && reply?.content === scripted("Summarise the README"),
    stored?.map(brief) ?? (await messages(session))?.map(brief),
  );
  const sent = await sentFrame(gateway, (frame) => frame.type === "ai_chat_stream");
  check(
    "the turn went out as ai_chat_stream in the open conversation",
    sent?.data?.conversationId === WELCOME && sent?.data?.messageId === turn?.id,
    sent?.data,
  );
}

async function remoteCommand(session, gateway, folder) {
  const result = await control(gateway, "mobile-command", {
    command: "List the files",
    workspaceId: `desktop:${folder}`,
    requestId: "remote-1",
    timeoutMs: 20000,
  });
  check(
    "a command from another device is answered with the reply's text",
    result?.success === true && result?.requestId === "remote-1" && result?.result?.message === scripted("List the files"),
    result,
  );
  const stored = await storedCount(session, 6);
  const [command, reply] = stored?.slice(4) ?? [];
  check(
    "the command and its reply are both kept in the conversation",
    command?.id === "remote-1" && command?.origin === "mobile" && reply?.id === "remote-1" && reply?.role === "assistant",
    stored?.map(brief) ?? (await messages(session))?.map(brief),
  );
  const records = await waitFor(async () => {
    const list = await inPage(session, "window.__e2e.conversations().map((record) => [record.id, record.messageCount])");
    return list?.[0]?.[1] === 6 ? list : null;
  }, 10000);
  check("the session keeps the one conversation with six messages", JSON.stringify(records) === JSON.stringify([[WELCOME, 6]]), records);
}

async function scenario(session, gateway, folder) {
  const sessionId = await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 20000);
  check("the page holds a gateway session", typeof sessionId === "string", sessionId);
  await classifiers(session);
  const greeting = await storedCount(session, 2);
  check(
    "the scripted agent's greeting opened its conversation",
    (await inPage(session, "window.__e2e.conversationId()")) === WELCOME,
    greeting?.map(brief),
  );
  await sendTurn(session, gateway);
  await remoteCommand(session, gateway, folder);
  await saveScreenshot(session, "send");
}

await runScenario("send", () =>
  withGateway(async (gateway) => {
    const folder = join(process.env.QV_E2E_SCRATCH, "project");
    mkdirSync(folder, { recursive: true });
    const query = new URLSearchParams({ gateway: gateway.ws, workspace: folder });
    await withApp((session) => scenario(session, gateway, folder), {
      url: `app://localhost/e2e/harness/native-chat.html?${query}`,
    });
    console.log(`screenshots in ${options.out}`);
  }, ["--demo-agent"]),
);
