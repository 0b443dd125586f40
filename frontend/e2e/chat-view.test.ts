// The chat view in Chromium over a real WebSocket to the fake gateway, whose agent answers each
// turn from a script (late, held open, or silent): the queue and its gate, the scroll place
// kept across views, edit-and-resend over a dropped link, and the error toasts.
import {
  scriptChatReplies,
  streamReply,
  type ChatScript,
  type FakeGateway,
  type ScriptedReply,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("chat.html");
const { until, call } = harness;
let gateway: FakeGateway;
let page: Page;
let script: ChatScript | undefined;

const QUEUED = "Message queued and will send when the current agent run finishes.";

beforeEach(async () => {
  // Plan mode needs the gateway's "plan_mode" feature, or the mode switcher falls back to Chat.
  gateway = await harness.startGateway({
    helloAck: { features: { client: { plan_mode: true } } },
  });
  page = await harness.openPage({ viewport: { width: 1100, height: 760 } });
});
afterEach(() => {
  script?.stop();
  script = undefined;
});

function replies(list: ScriptedReply[]): ChatScript {
  script = scriptChatReplies(gateway, list);
  return script;
}

const composer = () => page.locator(".qv-chat__composer textarea");

async function typeTurn(text: string): Promise<void> {
  await composer().fill(text);
  await composer().press("Enter");
  await page.waitForFunction(
    () => document.querySelector<HTMLTextAreaElement>(".qv-chat__composer textarea")?.value === "",
  );
}

const said = (turns: readonly Record<string, unknown>[]) => turns.map((turn) => turn.message);
const notices = async () =>
  (await call<{ kind: string; text?: string }[]>("timeline"))
    .filter((item) => item.kind === "system-notice")
    .map((item) => item.text);
const shownIds = async () => (await call<{ id: string }[]>("timeline")).map((item) => item.id);
const storedIds = async () => (await call<{ id: string }[]>("messages")).map((item) => item.id);

describe("sending and queueing", () => {
  it("agent mode: queued messages go out one at a time, each after the previous reply", async () => {
    const chat = replies([
      { chunks: ["First ", "reply"], hold: "open" },
      { chunks: ["Second ", "reply"], hold: "open" },
    ]);
    await call("setMode", "agent");
    await typeTurn("one");
    await page.getByText("First reply").waitFor();
    await typeTurn("two");
    await typeTurn("three");
    await page.locator('textarea[placeholder="2 queued — write another message…"]').waitFor();
    expect(await notices()).toEqual([QUEUED, QUEUED]);
    expect(said(chat.turns)).toEqual(["one"]);

    chat.finish(0);
    await page.getByText("Second reply").waitFor();
    expect(said(chat.turns)).toEqual(["one", "two"]);
    chat.finish(1);
    expect(said(await chat.waitForTurns(3))).toEqual(["one", "two", "three"]);
  });

  it("plan mode: the gate clears as soon as the send resolves", async () => {
    await call("setMode", "plan");
    await typeTurn("plan the parser");
    await typeTurn("and the store");
    const plans = () => gateway.frames.filter(({ frame }) => frame?.type === "ai.plan.generate");
    await gateway.waitForFrame(() => plans().length === 2);
    expect(await notices()).toEqual([]);
  });

  it("a reply that never starts frees the queue after 15 s", { timeout: 45_000 }, async () => {
    const chat = replies([{ chunks: ["never"], hold: "silent" }]);
    // The page's wait starts once the first turn is typed, so no earlier moment can be later.
    const typed = Date.now();
    await typeTurn("one");
    await chat.waitForTurns(1);
    await typeTurn("two");
    expect(await notices()).toEqual([QUEUED]);
    await chat.waitForTurns(2, 25_000);
    expect(Date.now() - typed).toBeGreaterThanOrEqual(15_000);
    expect(said(chat.turns)).toEqual(["one", "two"]);
  });
});

describe("leaving the chat view", () => {
  it("keeps the queue and the exact scroll offset through the library and back", async () => {
    const chat = replies([{ chunks: ["Hello."] }, { chunks: ["Working on it…"], hold: "open" }]);
    await typeTurn("start");
    await page.getByText("Hello.").waitFor();
    const conversationId = await call<string>("conversationId");
    const paragraph = "A line of a long answer that wraps across the width of the list. ".repeat(4);
    for (let n = 1; n <= 30; n += 1) {
      streamReply(gateway, {
        conversationId,
        messageId: `long-${String(n)}`,
        chunks: [`Answer ${String(n)}\n\n${paragraph}\n\n${paragraph}`],
      });
    }
    await until("e2e.messages().length === 32");
    await typeTurn("keep going");
    await page.getByText("Working on it…").waitFor();
    await typeTurn("queued while it runs");
    await page.locator('textarea[placeholder="1 queued — write another message…"]').waitFor();

    const list = page.locator('[data-testid="message-list"]');
    await list.evaluate((element) => {
      element.scrollTop = 1500;
    });
    await until("e2e.scrollPlace()?.scrollTop === 1500 && !e2e.scrollPlace().stuckToBottom");
    const topRow = () =>
      list.evaluate((element) => {
        const top = element.getBoundingClientRect().top;
        const rows = [...element.querySelectorAll<HTMLElement>("[data-item-id]")];
        return rows
          .map((row) => ({ id: row.dataset.itemId, at: row.getBoundingClientRect().top - top }))
          .sort((a, b) => Math.abs(a.at) - Math.abs(b.at))[0];
      });
    const before = await topRow();

    await call("setView", "library");
    await page.locator('[data-view="library"]').waitFor();
    await call("setView", "chat");
    await list.waitFor();
    expect(await list.evaluate((element) => element.scrollTop)).toBe(1500);
    expect(await topRow()).toEqual(before);
    await page.locator('textarea[placeholder="1 queued — write another message…"]').waitFor();

    chat.finish(1);
    expect(said(await chat.waitForTurns(3))).toEqual([
      "start",
      "keep going",
      "queued while it runs",
    ]);
  });
});

describe("a link that drops", () => {
  it("an edit whose send fails on a dropped link keeps the history and the editor", async () => {
    const chat = replies([]);
    await typeTurn("first question");
    await page.getByText("Scripted reply to turn 1.").waitFor();
    await typeTurn("second question");
    await page.getByText("Scripted reply to turn 2.").waitFor();
    const history = await shownIds();
    const stored = await storedIds();

    const bubble = page.locator(".qv-message--user").first();
    await bubble.hover();
    await bubble.getByRole("button", { name: "Edit" }).click();
    const editor = page.getByLabel("Edit your message");
    await editor.fill("first question, put better");
    await call("failNextSend");
    await page.getByRole("button", { name: "Send", exact: true }).click();
    await until("e2e.lastError()?.endsWith('connection lost') === true");
    await page.getByRole("button", { name: "Send", exact: true }).waitFor();

    expect((await shownIds()).filter((id) => history.includes(id))).toEqual(history);
    expect((await shownIds()).length).toBe(history.length + 1);
    expect(await storedIds()).toEqual(stored);
    expect(await editor.inputValue()).toBe("first question, put better");
    expect(said(chat.turns)).toEqual(["first question", "second question"]);

    await page.getByRole("button", { name: "Send", exact: true }).click();
    await chat.waitForTurns(3);
    expect(said(chat.turns)).toEqual([
      "first question",
      "second question",
      "first question, put better",
    ]);
    await until("e2e.messages().length === 2");
    expect(await editor.count()).toBe(0);
  });

  it("two different errors raise two toasts, the first closed before the second", async () => {
    replies([]);
    await typeTurn("hello");
    await page.getByText("Scripted reply to turn 1.").waitFor();
    const toast = page.locator('[data-toast="last-error"]');

    await call("failConnects", "Connection refused by the gateway");
    gateway.dropConnections();
    await toast.getByText("Connection refused by the gateway").waitFor();
    await toast.getByRole("button", { name: "Dismiss" }).click();
    await toast.waitFor({ state: "detached" });

    await call("reportConnectFailure", "Connection refused by the gateway");
    await call("reportConnectFailure", "TLS handshake with the gateway failed");
    await toast.getByText("TLS handshake with the gateway failed").waitFor();
    expect(await toast.count()).toBe(1);

    await call("releaseConnects");
    await toast.waitFor({ state: "detached" });
  });
});
