import { afterAll, afterEach, beforeEach, describe, expect, it } from "vitest";
import { WebSocket } from "ws";
import { startFakeGateway, type FakeGateway, type FakeGatewayOptions } from "./gateway.js";
import { makeCertificate } from "./test-support/tls.js";
import { connect, type TestClient } from "./test-support/ws-client.js";

const certificate = makeCertificate();
afterAll(() => certificate.remove());

const transports: { name: string; options: FakeGatewayOptions; client: { ca?: Buffer } }[] = [
  { name: "plain", options: {}, client: {} },
  {
    name: "TLS",
    options: { tls: { cert: certificate.cert, key: certificate.key } },
    client: { ca: certificate.cert },
  },
];

describe.each(transports)("fake gateway WebSocket over $name", ({ options, client }) => {
  let gateway: FakeGateway;
  const clients: TestClient[] = [];
  const open = async () => {
    const opened = await connect(gateway.wsUrl, client);
    clients.push(opened);
    return opened;
  };

  beforeEach(async () => {
    gateway = await startFakeGateway(options);
  });
  afterEach(async () => {
    for (const opened of clients.splice(0)) opened.ws.terminate();
    await gateway.close();
  });

  it("answers a scripted exchange and records what the client sent", async () => {
    gateway.script({ match: { type: "ping" }, reply: [{ type: "pong", data: 1 }, "plain text"] });
    const app = await open();

    app.ws.send(JSON.stringify({ type: "notice" }));
    app.ws.send(JSON.stringify({ type: "ping" }));

    // Nothing answers "notice", so the first reply to arrive is the one for "ping".
    expect(await app.next()).toBe('{"type":"pong","data":1}');
    expect(await app.next()).toBe("plain text");
    expect(gateway.frames).toEqual([
      { connection: 1, binary: false, data: '{"type":"notice"}', frame: { type: "notice" } },
      { connection: 1, binary: false, data: '{"type":"ping"}', frame: { type: "ping" } },
    ]);
  });

  it("fires every matching rule, in the order they were added", async () => {
    gateway.script({ match: {}, reply: ["any"] });
    gateway.script({ match: { type: "ping" }, reply: ["ping"] });
    const app = await open();

    app.ws.send('{"type":"ping"}');
    app.ws.send("not a frame");
    app.ws.send('{"type":"other"}');

    const replies = [await app.next(), await app.next(), await app.next()];
    expect(replies).toEqual(["any", "ping", "any"]);
  });

  it("records frames from several connections in arrival order", async () => {
    const first = await open();
    const second = await open();

    first.ws.send("one");
    await gateway.waitForFrame((frame) => frame.data === "one");
    second.ws.send(Buffer.from([1, 2, 3]));
    await gateway.waitForFrame((frame) => frame.binary);
    first.ws.send('{"type":"three"}');
    await gateway.waitForFrame((frame) => frame.frame?.type === "three");

    expect(
      gateway.frames.map(({ connection, binary, data }) => [connection, binary, data]),
    ).toEqual([
      [1, false, "one"],
      [2, true, "AQID"],
      [1, false, '{"type":"three"}'],
    ]);
  });

  it("sends to one connection or to all of them", async () => {
    const first = await open();
    const second = await open();

    expect(gateway.send({ type: "only-second" }, { connection: 2 })).toBe(1);
    expect(gateway.send("everyone")).toBe(2);

    expect([await first.next(), await second.next(), await second.next()]).toEqual([
      "everyone",
      '{"type":"only-second"}',
      "everyone",
    ]);
    expect(() => gateway.send("x", { connection: 9 })).toThrow("connection 9 is not open");
  });

  it("refuses to send when nobody is connected", () => {
    expect(() => gateway.send("x")).toThrow("no open connection");
  });

  it("hands out each connection once, oldest first, opened before or after the wait", async () => {
    await open();
    await open();
    expect(await gateway.waitForConnection()).toBe(1);
    expect(await gateway.waitForConnection()).toBe(2);

    const waiting = gateway.waitForConnection();
    await open();
    expect(await waiting).toBe(3);

    await expect(gateway.waitForConnection(50)).rejects.toThrow("timed out");
  });

  it("waits for a frame that has arrived or is still to come", async () => {
    const app = await open();
    app.ws.send('{"type":"early"}');
    await expect(gateway.waitForFrame((f) => f.frame?.type === "early")).resolves.toMatchObject({
      data: '{"type":"early"}',
    });

    const late = gateway.waitForFrame((f) => f.frame?.type === "late");
    app.ws.send('{"type":"late"}');
    await expect(late).resolves.toMatchObject({ connection: 1 });

    await expect(gateway.waitForFrame(() => false, 50)).rejects.toThrow("timed out");
  });

  it("closes connections with the given code", async () => {
    const app = await open();
    await gateway.closeConnections(4001);
    expect(await app.ended).toEqual({ code: 4001, error: undefined });
  });

  it("drops connections with a TCP reset", async () => {
    const app = await open();
    gateway.resetConnections();
    expect(await app.ended).toEqual({ code: 1006, error: "ECONNRESET" });
  });

  it("forgets frames and rules on clear but keeps the connection", async () => {
    gateway.script({ match: { type: "ping" }, reply: ["pong"] });
    const app = await open();
    app.ws.send('{"type":"ping"}');
    await app.next();

    gateway.clear();
    app.ws.send('{"type":"ping"}');
    await gateway.waitForFrame(() => true);

    expect(gateway.frames).toHaveLength(1);
    await expect(app.next(100)).rejects.toThrow("no message arrived");
  });

  it("refuses WebSocket upgrades on other paths", async () => {
    const status = await new Promise<number | undefined>((resolve) => {
      const ws = new WebSocket(gateway.wsUrl.replace(/\/ws$/, "/other"), client);
      ws.on("unexpected-response", (request, response) => {
        resolve(response.statusCode);
        request.destroy();
      });
      ws.on("open", () => resolve(undefined));
    });
    expect(status).toBe(404);
  });

  it("fails pending waits when it closes", async () => {
    const waiting = gateway.waitForConnection();
    await gateway.close();
    await expect(waiting).rejects.toThrow("fake gateway closed");
  });
});
