import { describe, expect, it } from "vitest";
import { requestConversations, runMobileCommand, streamReply } from "./chat-replies.js";
import { replyChunks } from "./demo-agent.js";
import { installDemoAgent } from "./demo-agent.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";
import type { TestClient } from "./test-support/ws-client.js";

const fixture = usePlainGateway();

async function received(client: TestClient, count: number): Promise<Record<string, unknown>[]> {
  const frames: Record<string, unknown>[] = [];
  for (let i = 0; i < count; i++)
    frames.push(JSON.parse(await client.next()) as Record<string, unknown>);
  return frames;
}

async function control(name: string, body: unknown) {
  const response = await fetch(`${fixture.gateway().httpUrl}/__control/${name}`, {
    method: "POST",
    body: JSON.stringify(body),
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
}

describe("streamed replies", () => {
  it("sends a start, the chunks and a completion with totals, routing and context usage", async () => {
    const app = await fixture.open();
    app.ws.send(JSON.stringify(validHello));
    await app.next();
    const id = streamReply(fixture.gateway(), {
      conversationId: "c1",
      chunks: ["Hel", "lo"],
      completion: { cost: 0.5 },
    });
    const [start, first, second, complete] = await received(app, 4);
    const ids = { messageId: id, conversationId: "c1" };
    expect(start).toMatchObject({
      type: "stream_start",
      data: { ...ids, model: "quor-scripted-1" },
      replaySeq: 1,
    });
    expect(first).toMatchObject({
      type: "stream_token",
      data: { ...ids, text: "Hel" },
      replaySeq: 2,
    });
    expect(second).toMatchObject({ type: "stream_token", data: { text: "lo" } });
    expect(complete).toMatchObject({
      type: "stream_complete",
      replaySeq: 4,
      data: {
        ...ids,
        fullResponse: "Hello",
        cost: 0.5,
        surfaceMode: "chat",
        executionRoute: "FAST",
        workflowPhase: "analyze",
        modelTier: "simple",
      },
    });
    const data = complete?.data as Record<string, unknown>;
    expect(data.totalTokens).toBeGreaterThan(0);
    const usage = data.contextUsage as { usedTokens: number; segments: Record<string, number> };
    expect(Object.values(usage.segments).reduce((a, b) => a + b, 0)).toBe(usage.usedTokens);
  });

  it("ends with the error and its code when asked, through the control API too", async () => {
    const app = await fixture.open();
    const sent = await control("stream-reply", {
      messageId: "r9",
      chunks: ["partial"],
      error: { code: "BYOK_NO_KEY", message: "no key" },
    });
    expect(sent).toEqual({ status: 200, body: { messageId: "r9" } });
    const frames = await received(app, 3);
    expect(frames.map((frame) => frame.type)).toEqual([
      "stream_start",
      "stream_token",
      "stream_error",
    ]);
    expect(frames[2]).toMatchObject({
      data: { messageId: "r9", code: "BYOK_NO_KEY", message: "no key" },
    });
    expect((await control("stream-reply", { chunks: "x" })).status).toBe(400);
  });
});

describe("conversation requests", () => {
  it("resolves with the desktop's answer of the same request id only", async () => {
    const app = await fixture.open();
    const asked = requestConversations(fixture.gateway(), {
      type: "get_conversation",
      requestId: "q1",
      data: { conversationId: "c1" },
    });
    const [request] = await received(app, 1);
    expect(request).toEqual({
      type: "get_conversation",
      data: { conversationId: "c1", requestId: "q1" },
    });
    app.ws.send(JSON.stringify({ type: "conversation_response", data: { requestId: "other" } }));
    app.ws.send(
      JSON.stringify({ type: "conversation_response", data: { requestId: "q1", success: true } }),
    );
    expect(await asked).toEqual({ requestId: "q1", success: true });
  });

  it("answers a control request with the desktop's reply", async () => {
    const app = await fixture.open();
    const asked = control("conversation-request", {
      type: "get_conversation_history",
      data: { limit: 5 },
      requestId: "q2",
    });
    const [request] = await received(app, 1);
    expect(request).toMatchObject({ type: "get_conversation_history", data: { limit: 5 } });
    app.ws.send(
      JSON.stringify({
        type: "conversation_history_response",
        data: { requestId: "q2", totalCount: 0 },
      }),
    );
    expect(await asked).toEqual({ status: 200, body: { requestId: "q2", totalCount: 0 } });
    expect((await control("conversation-request", { type: "get_everything" })).status).toBe(400);
  });
});

describe("remote commands", () => {
  const command = { command: "run the tests", workspaceId: "desktop:/p", requestId: "m1" };
  const result = {
    workspaceId: "desktop:/p",
    requestId: "m1",
    success: true,
    result: { message: "All green." },
  };

  it("sends the command and resolves with the result, not the turn of the same id", async () => {
    const app = await fixture.open();
    const asked = runMobileCommand(fixture.gateway(), { ...command, targetSession: "s1" });
    const [request] = await received(app, 1);
    expect(request).toEqual({
      type: "execute_mobile_command",
      data: { ...command, targetSession: "s1" },
    });
    app.ws.send(JSON.stringify({ type: "ai_chat_stream", data: { requestId: "m1" } }));
    app.ws.send(JSON.stringify({ type: "command_execution_result", data: result }));
    expect(await asked).toEqual(result);
  });

  it("answers a control request with the result; a command without text is refused", async () => {
    const app = await fixture.open();
    const asked = control("mobile-command", command);
    await received(app, 1);
    app.ws.send(JSON.stringify({ type: "command_execution_result", data: result }));
    expect(await asked).toEqual({ status: 200, body: result });
    const refused = await control("mobile-command", { workspaceId: "desktop:/p" });
    expect(refused).toEqual({ status: 400, body: { error: '"command" must be a string' } });
  });
});

describe("demo agent", () => {
  it("greets a new session and answers a chat turn in its conversation", async () => {
    installDemoAgent(fixture.gateway());
    const app = await fixture.open();
    app.ws.send(JSON.stringify(validHello));
    const greeting = await received(app, 2);
    expect(greeting.map((frame) => frame.type)).toEqual(["hello_ack", "user_message"]);
    const reply: Record<string, unknown>[] = [];
    while (reply.at(-1)?.type !== "stream_complete") reply.push(...(await received(app, 1)));
    expect(reply[0]).toMatchObject({
      type: "stream_start",
      data: { conversationId: "demo-welcome" },
    });

    app.ws.send(
      JSON.stringify({
        type: "ai_chat_stream",
        data: { message: "hi there", conversationId: "c7", messageId: "m7", requestId: "m7" },
      }),
    );
    const answer: Record<string, unknown>[] = [];
    while (answer.at(-1)?.type !== "stream_complete") answer.push(...(await received(app, 1)));
    expect(answer.at(-1)).toMatchObject({
      data: {
        conversationId: "c7",
        messageId: "m7",
        fullResponse: expect.stringContaining('You said: "hi there"') as unknown,
      },
    });
  });

  it("streams a few words per chunk without losing any", () => {
    const text = "one two three four five six seven";
    expect(replyChunks(text)).toEqual(["one two three ", "four five six ", "seven"]);
    expect(replyChunks(text).join("")).toBe(text);
  });
});
