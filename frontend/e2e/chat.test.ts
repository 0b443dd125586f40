// Streamed replies in Chromium over a real WebSocket to the fake gateway: what the chat stores
// and what it answers the gateway, a BYOK failure's notice, a replay after a reconnect, and
// turns sent by the page or asked for by another device, answered by the scripted agent.
import {
  installDemoAgent,
  requestConversations,
  runMobileCommand,
  streamReply,
  streamReplyFrames,
  type FakeGateway,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { TEST_WORKSPACE, useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("chat.html");
const { until, call } = harness;
let gateway: FakeGateway;
let page: Page;

beforeEach(async () => {
  gateway = await harness.startGateway();
  page = await harness.openPage();
});

interface Shown {
  kind: string;
  id: string;
  content?: string;
  text?: string;
}

const stored = () => call<{ id: string; role: string; content: string }[]>("messages");
const shown = () => call<Shown[]>("timeline");

const SKILL_REPLY = [
  '[QUOR_SKILL_ACTIVATE slug="pdf-tools"]\n',
  "Need PDF parsing\n",
  "[/QUOR_SKILL_ACTIVATE]\n",
  "Here is the summary.",
];
const STRIPPED = "Need PDF parsing\nHere is the summary.";

describe("chat replies in Chromium", () => {
  it("stores a reply with a skill marker stripped, and answers get_conversation with it", async () => {
    streamReply(gateway, { conversationId: "c1", messageId: "r1", chunks: SKILL_REPLY });
    await until("e2e.messages().length === 1");
    expect(await stored()).toMatchObject([{ id: "r1", role: "assistant", content: STRIPPED }]);
    expect((await shown()).find((item) => item.id === "r1")?.content).toBe(STRIPPED);

    const answer = await requestConversations(gateway, {
      type: "get_conversation",
      data: { conversationId: "c1", workspaceId: `desktop:${TEST_WORKSPACE.path}` },
    });
    expect(answer).toMatchObject({
      conversationId: "c1",
      success: true,
      conversation: { id: "c1", messages: [{ id: "r1", role: "assistant", content: STRIPPED }] },
    });
    const history = await requestConversations(gateway, {
      type: "get_conversation_history",
      data: { limit: 0 },
    });
    expect(history).toMatchObject({ success: true, totalCount: 1, conversations: [{ id: "c1" }] });
  });

  it("sets the error line to the BYOK notice of a failed reply", async () => {
    streamReply(gateway, {
      conversationId: "c1",
      chunks: [],
      error: { code: "BYOK_NO_KEY", message: "No anthropic key stored." },
    });
    const notice =
      "BYOK key not stored for this provider. No anthropic key stored. Open Settings → AI Models → BYOK to fix.";
    await until("e2e.lastError() !== null");
    expect(await call("lastError")).toBe(notice);
    expect((await shown()).at(-1)).toMatchObject({ kind: "system-notice", text: notice });
  });

  it("adds nothing when a completion is replayed after a reconnect", async () => {
    const reply = { conversationId: "c1", messageId: "r1", chunks: ["Hello ", "again"] };
    streamReply(gateway, reply);
    await until("e2e.messages().length === 1");
    const completion = streamReplyFrames(reply).frames.at(-1);
    if (completion === undefined) throw new Error("no completion frame");
    // The gateway replays the completion to the resumed session as if it had been missed.
    gateway.hold(completion);
    gateway.dropConnections();
    await until("e2e.acks() === 2");
    const resumed = gateway.frames.filter(({ frame }) => frame?.type === "hello")[1]?.frame;
    expect(resumed).toMatchObject({ resuming: true });
    expect(await call("replayed")).toBe(1);
    expect(await stored()).toHaveLength(1);
    expect((await shown()).filter((item) => item.kind === "assistant-text")).toHaveLength(1);
  });
});

describe("chat turns in Chromium", () => {
  const SCRIPTED = (said: string) =>
    `You said: "${said}". This scripted reply streamed back from the demo gateway.`;
  const sentOfTypes = (...types: string[]) =>
    gateway.frames.flatMap(({ frame }) =>
      frame !== null && types.includes(frame.type) ? [frame] : [],
    );

  // Installed once the session is up, the scripted agent answers turns without its greeting.
  beforeEach(() => {
    installDemoAgent(gateway);
  });

  it("opens a new conversation before its first turn and stores the reply beside the turn", async () => {
    const sessionId = await call<string>("runtimeSessionId");
    const outcome = await page.evaluate(() =>
      (window.__e2e?.send as (text: string) => Promise<string>)("Summarise the README"),
    );
    expect(outcome).toBe("sent");
    await until("e2e.messages().length === 2");

    const frames = sentOfTypes("set_active_conversation", "ai_chat_stream");
    const turnAt = frames.findIndex((frame) => frame.type === "ai_chat_stream");
    const turn = frames[turnAt];
    const conversationId = await call<string>("conversationId");
    const workspaceId = `desktop:${TEST_WORKSPACE.path}`;
    // Announced once, ahead of the turn, though the gateway session announces changes too.
    expect(turnAt).toBe(1);
    expect(frames).toHaveLength(2);
    expect(frames[0]).toMatchObject({
      type: "set_active_conversation",
      data: { conversationId, targetSession: sessionId, workspaceId },
    });
    const messageId = (turn?.data as { messageId: string }).messageId;
    expect(turn).toMatchObject({
      type: "ai_chat_stream",
      data: {
        message: "Summarise the README",
        conversationId,
        targetSession: sessionId,
        workspaceId,
        requestId: messageId,
      },
    });
    expect(await stored()).toMatchObject([
      { id: messageId, role: "user", content: "Summarise the README" },
      { id: messageId, role: "assistant", content: SCRIPTED("Summarise the README") },
    ]);
  });

  it("answers a remote command with the reply's text and keeps both in the conversation", async () => {
    const result = await runMobileCommand(gateway, {
      command: "run the tests",
      workspaceId: `desktop:${TEST_WORKSPACE.path}`,
      requestId: "m-1",
      timeoutMs: 15_000,
    });
    expect(result).toMatchObject({
      requestId: "m-1",
      success: true,
      result: { message: SCRIPTED("run the tests"), model: "quor-scripted-1" },
    });
    await until("e2e.messages().length === 2");
    expect(await stored()).toMatchObject([
      { id: "m-1", role: "user", content: "run the tests", origin: "mobile" },
      { id: "m-1", role: "assistant", content: SCRIPTED("run the tests") },
    ]);
    expect(sentOfTypes("ai_chat_stream")).toMatchObject([
      { data: { message: "run the tests", mode: "agent", messageId: "m-1" } },
    ]);
  });
});
