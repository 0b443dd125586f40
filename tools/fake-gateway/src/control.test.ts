import { describe, expect, it } from "vitest";
import { usePlainGateway } from "./test-support/plain-gateway.js";

const fixture = usePlainGateway();
const open = () => fixture.open();

async function control(method: string, name: string, body?: unknown) {
  const response = await fetch(`${fixture.gateway().httpUrl}/__control/${name}`, {
    method,
    body: body === undefined ? undefined : typeof body === "string" ? body : JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

describe("fake gateway control API", () => {
  it("registers a REST route", async () => {
    const registered = await control("POST", "route", {
      method: "GET",
      path: "/v1/me",
      status: 200,
      body: { name: "demo" },
      headers: { "x-request-id": "r1" },
    });
    expect(registered).toEqual({ status: 200, body: { ok: true } });

    const response = await fetch(`${fixture.gateway().httpUrl}/v1/me`);
    expect(response.headers.get("x-request-id")).toBe("r1");
    expect(await response.json()).toEqual({ name: "demo" });
  });

  it("scripts replies and reports the recorded frames", async () => {
    await control("POST", "script", { match: { type: "ping" }, reply: [{ type: "pong" }] });
    const app = await open();
    app.ws.send('{"type":"ping"}');

    expect(await app.next()).toBe('{"type":"pong"}');
    expect(await control("GET", "frames")).toEqual({
      status: 200,
      body: [{ connection: 1, binary: false, data: '{"type":"ping"}', frame: { type: "ping" } }],
    });
  });

  it("sends frames given as objects or as text, to all or to one connection", async () => {
    const first = await open();
    const second = await open();

    expect(await control("POST", "send", { frame: { type: "notice" } })).toEqual({
      status: 200,
      body: { sent: 2 },
    });
    expect(await control("POST", "send", { frame: "raw", connection: 2 })).toEqual({
      status: 200,
      body: { sent: 1 },
    });
    expect([await first.next(), await second.next(), await second.next()]).toEqual([
      '{"type":"notice"}',
      '{"type":"notice"}',
      "raw",
    ]);
  });

  it("repeats a frame, sends raw bytes and reports the opening requests", async () => {
    const app = await open();
    expect(await control("POST", "send", { frame: "again", repeat: 2 })).toEqual({
      status: 200,
      body: { sent: 1 },
    });
    expect(await control("POST", "send-raw", { base64: "aGk=" })).toEqual({
      status: 200,
      body: { sent: 1 },
    });
    expect([await app.next(), await app.next(), await app.next()]).toEqual([
      "again",
      "again",
      "hi",
    ]);
    const handshakes = await control("GET", "handshakes");
    expect(handshakes.body).toMatchObject([{ connection: 1, url: "/ws" }]);
  });

  it("pauses reading from connections", async () => {
    const app = await open();
    // Taken before the pause starts, so the frame cannot be read sooner than 150 ms after it,
    // however slowly the machine runs.
    const askedAt = performance.now();
    expect(await control("POST", "pause", { ms: 150 })).toEqual({
      status: 200,
      body: { ok: true },
    });
    app.ws.send("later");
    await fixture.gateway().waitForFrame((frame) => frame.data === "later");
    expect(performance.now() - askedAt).toBeGreaterThanOrEqual(150);
  });

  it.each([
    ["at its top level", { type: "file_list", requestId: "r1", data: { files: [] } }],
    ["in its data", { type: "file_content", data: { requestId: "r1", content: "x" } }],
  ])("sends a request and answers the frame that answers it %s", async (_where, reply) => {
    const app = await open();
    // Earlier and unrelated frames with the same or another id are not the answer.
    app.ws.send(JSON.stringify({ type: "file_list", requestId: "r1", data: { stale: true } }));
    await fixture.gateway().waitForFrame((frame) => frame.frame?.type === "file_list");
    const asked = control("POST", "request", {
      frame: { type: "file_list", requestId: "r1", data: { path: "/" } },
    });
    expect(JSON.parse(await app.next())).toEqual({
      type: "file_list",
      requestId: "r1",
      data: { path: "/" },
    });
    app.ws.send(JSON.stringify({ type: "file_list", requestId: "r2" }));
    app.ws.send("not json");
    app.ws.send(JSON.stringify(reply));
    expect(await asked).toEqual({ status: 200, body: { answer: reply } });
  });

  it.each([
    [
      { frame: { type: "file_list", requestId: "r1" }, timeoutMs: 50 },
      true,
      504,
      "timed out after 50 ms waiting for a matching frame",
    ],
    [{ frame: { type: "file_list", requestId: "r1" } }, false, 409, "no open connection"],
    [
      { frame: { type: "file_list" } },
      true,
      400,
      '"frame" must be an object with a non-empty string "requestId"',
    ],
    [{ frame: "text" }, true, 400, '"frame" must be an object with a non-empty string "requestId"'],
  ])("a request %j (connected: %s) answers %i", async (body, connected, status, error) => {
    if (connected) await open();
    expect(await control("POST", "request", body)).toEqual({ status, body: { error } });
  });

  it("answers 409 when there is no connection to send to", async () => {
    expect(await control("POST", "send", { frame: "x" })).toEqual({
      status: 409,
      body: { error: "no open connection" },
    });
  });

  it.each([
    ["close", { code: 4002 }, { code: 4002, error: undefined }],
    ["close", undefined, { code: 1000, error: undefined }],
    ["reset", undefined, { code: 1006, error: "ECONNRESET" }],
    ["drop", undefined, { code: 1006, error: undefined }],
  ])("ends connections with %s %j", async (name, body, expected) => {
    const app = await open();
    expect(await control("POST", name, body)).toEqual({ status: 200, body: { ok: true } });
    expect(await app.ended).toEqual(expected);
  });

  it("clears frames, routes and rules", async () => {
    await control("POST", "route", { method: "GET", path: "/v1/x", body: "x" });
    await control("POST", "script", { reply: ["echo"] });
    const app = await open();
    app.ws.send('{"type":"a"}');
    await app.next();

    await control("POST", "clear");

    expect((await control("GET", "frames")).body).toEqual([]);
    expect((await fetch(`${fixture.gateway().httpUrl}/v1/x`)).status).toBe(404);
    app.ws.send('{"type":"b"}');
    await fixture.gateway().waitForFrame((frame) => frame.frame?.type === "b");
    await expect(app.next(100)).rejects.toThrow("no message arrived");
  });

  it.each([
    ["POST", "route", "{not json", 400, "body is not JSON"],
    ["POST", "route", [1], 400, "body is not a JSON object"],
    ["POST", "route", { path: "/x" }, 400, '"method" must be a string'],
    [
      "POST",
      "route",
      { method: "GET", path: "/x", status: "200" },
      400,
      '"status" must be an integer',
    ],
    [
      "POST",
      "route",
      { method: "GET", path: "/x", headers: { a: 1 } },
      400,
      '"headers" must be an object of strings',
    ],
    [
      "POST",
      "send",
      { frame: { data: 1 } },
      400,
      '"frame" must be a string or an object with a string "type"',
    ],
    ["POST", "send", { frame: "x", connection: 1.5 }, 400, '"connection" must be an integer'],
    ["POST", "send", { frame: "x", repeat: 0 }, 400, '"repeat" must be at least 1'],
    ["POST", "send-raw", { base64: "a!" }, 400, '"base64" must be base64'],
    ["POST", "send-raw", { base64: "", binary: 1 }, 400, '"binary" must be a boolean'],
    ["POST", "pause", { ms: -5 }, 400, '"ms" must be at least 1'],
    ["POST", "close", { code: 1006 }, 400, '"code" is not a close code that can be sent'],
    ["POST", "close", { code: 5000 }, 400, '"code" is not a close code that can be sent'],
    ["POST", "script", { reply: "pong" }, 400, '"reply" must be an array'],
    [
      "POST",
      "script",
      { reply: [7] },
      400,
      '"reply"[0] must be a string or an object with a string "type"',
    ],
    ["POST", "script", { match: { type: 1 }, reply: [] }, 400, '"match.type" must be a string'],
    ["POST", "frames", undefined, 404, "no control endpoint POST /__control/frames"],
    ["GET", "nothing", undefined, 404, "no control endpoint GET /__control/nothing"],
  ])("%s %s %j -> %i", async (method, name, body, status, error) => {
    expect(await control(method, name, body)).toEqual({ status, body: { error } });
  });
});
