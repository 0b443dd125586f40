import { describe, expect, it } from "vitest";
import { startFakeGateway } from "./gateway.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";
import { connect, type TestClient } from "./test-support/ws-client.js";

const fixture = usePlainGateway();
const open = () => fixture.open();

async function hello(client: TestClient, extra: Record<string, unknown> = {}) {
  client.ws.send(JSON.stringify({ ...validHello, ...extra }));
  return JSON.parse(await client.next()) as Record<string, unknown>;
}

describe("fake gateway sessions", () => {
  it("acknowledges a hello with a new session and numbers replayable messages", async () => {
    const app = await open();
    const ack = await hello(app);
    expect(ack).toMatchObject({ type: "hello_ack", resumed: false, missedMessages: [] });
    expect(typeof ack.sessionId).toBe("string");
    expect(typeof ack.sessionToken).toBe("string");

    fixture.gateway().send({ type: "stream_token", data: { token: "a" } }, { repeat: 2 });
    fixture.gateway().send({ type: "notice" });
    expect([await app.next(), await app.next(), await app.next()]).toEqual([
      '{"type":"stream_token","data":{"token":"a"},"replaySeq":1}',
      '{"type":"stream_token","data":{"token":"a"},"replaySeq":2}',
      '{"type":"notice"}',
    ]);
  });

  it("resumes a session and replays the messages after lastSeq", async () => {
    const first = await open();
    const ack = await hello(first);
    for (const type of ["stream_start", "stream_token", "stream_complete"]) {
      fixture.gateway().send({ type, data: { n: type } });
      await first.next();
    }
    first.ws.terminate();

    const second = await open();
    const resumed = await hello(second, { sessionToken: ack.sessionToken, lastSeq: 1 });
    expect(resumed).toMatchObject({
      sessionId: ack.sessionId,
      sessionToken: ack.sessionToken,
      resumed: true,
      missedMessages: [
        { replaySeq: 2, type: "stream_token", data: { n: "stream_token" } },
        { replaySeq: 3, type: "stream_complete", data: { n: "stream_complete" } },
      ],
    });
  });

  it("starts a new session for an unknown token or resuming false", async () => {
    const first = await open();
    const ack = await hello(first);
    const unknown = await hello(await open(), { sessionToken: "nope", lastSeq: 0 });
    const fresh = await hello(await open(), { sessionToken: ack.sessionToken, resuming: false });
    for (const answer of [unknown, fresh]) {
      expect(answer).toMatchObject({ resumed: false });
      expect(answer.sessionToken).not.toBe(ack.sessionToken);
    }
  });

  it("refuses an invalid hello with an error and a policy close", async () => {
    const app = await open();
    app.ws.send(JSON.stringify({ type: "hello", role: "desktop_app" }));
    expect(JSON.parse(await app.next())).toEqual({
      type: "error",
      message: 'invalid hello: "token" must be a text',
    });
    expect((await app.ended).code).toBe(1008);
  });

  it("records each opening request's target and headers", async () => {
    await open();
    expect(fixture.gateway().handshakes).toHaveLength(1);
    const [handshake] = fixture.gateway().handshakes;
    expect(handshake?.url).toBe("/ws");
    const names = handshake?.headers.map(([name]) => name.toLowerCase());
    expect(names).toEqual(expect.arrayContaining(["host", "upgrade", "sec-websocket-key"]));
  });
});

describe("fake gateway link faults", () => {
  it("sends raw bytes as a text frame, valid UTF-8 or not, and as a binary frame", async () => {
    const app = await open();
    const frames: { data: Buffer; binary: boolean }[] = [];
    app.ws.on("message", (data: Buffer, binary: boolean) => frames.push({ data, binary }));
    fixture.gateway().sendRaw(Buffer.from([0x68, 0x69]));
    fixture.gateway().sendRaw(Buffer.from([1, 2]), { binary: true });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(frames).toEqual([
      { data: Buffer.from("hi"), binary: false },
      { data: Buffer.from([1, 2]), binary: true },
    ]);

    // A text frame that is not UTF-8 is a protocol error: the receiving end fails the link.
    fixture.gateway().sendRaw(Buffer.from([0xff, 0xfe]));
    expect((await app.ended).code).not.toBe(1000);
  });

  it("drops a connection without a closing handshake", async () => {
    const app = await open();
    fixture.gateway().dropConnections();
    expect(await app.ended).toEqual({ code: 1006, error: undefined });
  });

  it("holds a connection's frames while reading is paused, then takes them in order", async () => {
    const app = await open();
    fixture.gateway().pauseReading(200);
    await new Promise((resolve) => setTimeout(resolve, 20));
    for (const n of [1, 2, 3]) app.ws.send(String(n));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(fixture.gateway().frames).toHaveLength(0);

    await fixture.gateway().waitForFrame((frame) => frame.data === "3");
    expect(fixture.gateway().frames.map((frame) => frame.data)).toEqual(["1", "2", "3"]);
  });
  it("holds missed messages for the latest session and replays them on resume", async () => {
    const gateway = fixture.gateway();
    expect(() => gateway.hold({ type: "stream_token", data: {} })).toThrow("no session");
    const first = await open();
    const ack = await hello(first);
    gateway.send({ type: "stream_start", data: {} });
    await first.next();
    expect(gateway.hold({ type: "stream_token", data: { n: 1 } })).toBe(2);
    expect(() => gateway.hold({ type: "notice" })).toThrow("not replayed");
    first.ws.terminate();

    const resumed = await hello(await open(), { sessionToken: ack.sessionToken, lastSeq: 1 });
    expect(resumed.missedMessages).toEqual([
      { replaySeq: 2, type: "stream_token", data: { n: 1 } },
    ]);
  });

  it("grants every session the capabilities and feature flags it was started with, beside its own", async () => {
    const grants = {
      capabilities: ["chat", "plan_mode"],
      features: { client: { plan_mode: true, cascade: false } },
      planTier: "PRO",
    };
    const gateway = await startFakeGateway({ helloAck: grants });
    const client = await connect(gateway.wsUrl);
    try {
      expect(await hello(client)).toMatchObject({
        type: "hello_ack",
        ...grants,
        features: {
          client: { tool_approval: true, batch_approval: true, ...grants.features.client },
        },
      });
    } finally {
      client.ws.terminate();
      await gateway.close();
    }
  });
});
