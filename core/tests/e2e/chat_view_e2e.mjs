// The chat view in the real window: a turn typed into the composer is answered by a reply that
// streams in piece by piece, drawn as Markdown with a caret while it streams and its route
// badge once finished; then each kind of message view is shown for its screenshot. Run through
// run-e2e.sh with quorvantel-desktop-frame-e2e.
import { mkdirSync } from "node:fs";
import { join } from "node:path";

import { control, withGateway } from "./fake-gateway.mjs";
import { check, inPage, options, runScenario, saveScreenshot, waitFor, withApp } from "./scenario.mjs";

const REPLY = [
  "## The parser\n\n",
  "It reads the **input** line by line, ",
  "keeps a stack of open blocks ",
  "and closes them at the end.\n\n",
  "```ts\n",
  "export function parse(text: string) {\n",
  "  return text.split(\"\\n\").map((line) => line.trim());\n",
  "}\n",
  "```\n\n",
  "- errors carry their line\n",
  "- nothing is read twice\n",
];
const FULL = REPLY.join("");

const assistant = (session) =>
  inPage(session, `(window.__e2e.timeline().filter((item) => item.kind === "assistant-text").at(-1) ?? null)`);

async function typeInComposer(session, text) {
  await inPage(session, `document.querySelector(".qv-chat__composer textarea").focus()`);
  for (const key of text) await session.pressKeys([key]);
  await session.pressKeys(["\uE007"]);
}

const NOW = Date.now();
const VIEWS = [
  [
    { kind: "user-text", id: "v-user", ts: NOW, origin: "codex", content: "Look at these two files\nand tell me what differs.",
      attachments: [{ id: "f1", name: "notes.md", type: "text/markdown", size: 2300 }, { id: "f2", name: "Makefile", type: "text/x-makefile", size: 512 }] },
    { kind: "workflow-phase", phase: "brainstorm.question", id: "v-q", ts: NOW + 1,
      content: "How should the cache be kept?\nA) In memory only\nB) On disk, per workspace\nC) Not at all" },
    { kind: "workflow-phase", phase: "brainstorm.approach", id: "v-a", ts: NOW + 2,
      content: "Keep the cache **on disk** and drop it when the workspace changes." },
  ],
  [
    { kind: "workflow-phase", phase: "verification", id: "v-v", ts: NOW + 3, checks: [
      { name: "unit tests", status: "pass", detail: "" },
      { name: "lint", status: "FAIL", detail: "2 warnings" },
      { name: "bench", status: "skipped", detail: "" }] },
    { kind: "workflow-phase", phase: "tdd", id: "v-t", ts: NOW + 4, tddPhase: "red", detail: "parse() rejects an empty line\nexpected [] got error" },
    { kind: "system-notice", id: "v-n1", ts: NOW + 5, variant: "info", text: "Message queued and will send when the current agent run finishes." },
    { kind: "system-notice", id: "v-n2", ts: NOW + 6, variant: "error", text: "Desktop runtime session is not ready yet." },
    { kind: "system-notice", id: "v-n3", ts: NOW + 7, variant: "hydrated", text: "Conversation restored" },
  ],
  [
    { kind: "agent-worklog", id: "v-w1", ts: NOW + 8, stage: "inspect", status: "completed", title: "Read the parser", summary: "src/parser.ts, 240 lines",
      sideEffect: "read", approvalState: "not_required", durationMs: 0.2, files: ["src/parser.ts", "src/lexer.ts", "src/ast.ts", "src/x.ts"] },
    { kind: "agent-worklog", id: "v-w2", ts: NOW + 9, stage: "action", status: "running", title: "Run the tests", toolName: "run_command", sideEffect: "execute", decisionReason: "The change touches the lexer." },
    { kind: "agent-worklog", id: "v-w3", ts: NOW + 10, stage: "verification", status: "failed", title: "Build", failureReason: "tsc: 2 errors", durationMs: 1834.6, evidence: ["src/a.ts:3", "src/b.ts:9", "src/c.ts:1"] },
  ],
];

async function chatView(session, gateway) {
  const sessionId = await waitFor(() => inPage(session, "window.__e2e?.runtimeSessionId?.() ?? null"), 20000);
  check("the page holds a gateway session", typeof sessionId === "string", sessionId);
  await control(gateway, "chat-script", { replies: [{ chunks: REPLY, chunkIntervalMs: 250 }] });
  const hero = await waitFor(() => inPage(session, `document.querySelector(".qv-chat-hero__greeting")?.textContent ?? null`), 10000);
  check("the empty chat greets the user by name", hero === "What can I help with, Tester?", hero);
  await saveScreenshot(session, "hero");

  await typeInComposer(session, "Explain the parser");
  const streaming = await waitFor(async () => {
    const item = await assistant(session);
    return item?.streaming === true && item.content.length > 40 ? item : null;
  }, 15000);
  check("the reply streams in piece by piece", streaming !== null && streaming.content.length < FULL.length, streaming);
  const caret = await inPage(session, `document.querySelector(".qv-stream-caret") !== null`);
  check("a caret follows the streaming text", caret === true, caret);
  await saveScreenshot(session, "streaming");

  const done = await waitFor(async () => {
    const item = await assistant(session);
    return item?.streaming === false ? item : null;
  }, 20000);
  check("the finished reply holds the whole text", done?.content === FULL, done);
  const drawn = await inPage(session, `(() => {
    const reply = [...document.querySelectorAll(".qv-message--assistant")].at(-1);
    return { heading: reply?.querySelector("h2")?.textContent ?? null, code: reply?.querySelector(".qv-code") !== null,
      badge: reply?.querySelector(".qv-route-badge")?.textContent ?? null, caret: document.querySelector(".qv-stream-caret") !== null };
  })()`);
  check("drawn as Markdown with its code block and route badge, no caret", drawn.heading === "The parser" && drawn.code && drawn.badge === "Chat · Fast · analyzesimple tier" && !drawn.caret, drawn);
  const user = await inPage(session, `document.querySelector(".qv-user-bubble__text")?.textContent ?? null`);
  check("the typed turn is shown as the user's bubble", user === "Explain the parser", user);
  await saveScreenshot(session, "reply");

  for (const [at, items] of VIEWS.entries()) {
    await inPage(session, "window.__e2e.showItems(args[0])", items);
    const last = items.at(-1).id;
    const shown = await waitFor(() => inPage(session, `(() => {
      const row = document.querySelector('[data-item-id="${last}"]');
      const list = document.querySelector('[data-testid="message-list"]');
      return row !== null && list.scrollHeight - list.clientHeight - list.scrollTop < 2;
    })()`), 5000);
    check(`message views ${at + 1} drawn at the bottom`, shown === true, shown);
    await saveScreenshot(session, `views-${at + 1}`);
  }

  await inPage(session, `document.querySelector('[data-testid="message-list"]').scrollTop = 0`);
  const editing = await waitFor(() => inPage(session, `(() => {
    const edit = [...document.querySelectorAll(".qv-message--user button")].find((button) => button.textContent === "Edit");
    edit?.click();
    return document.querySelector(".qv-message-editor textarea")?.value ?? null;
  })()`), 5000);
  check("Edit opens the editor holding the turn's text", editing === "Explain the parser", editing);
  await saveScreenshot(session, "editor");
}

await runScenario("chat view", () =>
  withGateway(async (gateway) => {
    const folder = join(process.env.QV_E2E_SCRATCH, "project");
    mkdirSync(folder, { recursive: true });
    const query = new URLSearchParams({ gateway: gateway.ws, workspace: folder });
    await withApp((session) => chatView(session, gateway), { url: `app://localhost/e2e/harness/native-chat.html?${query}` });
    console.log(`screenshots in ${options.out}`);
  }),
);
