import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startFakeGateway, type FakeGateway } from "./gateway.js";
import type { RouteRequest } from "./routes.js";

let gateway: FakeGateway;
beforeAll(async () => {
  gateway = await startFakeGateway();
});
afterAll(() => gateway.close());
beforeEach(() => gateway.clear());

const call = (method: string, path: string, body?: string) =>
  fetch(`${gateway.httpUrl}${path}`, { method, body });

describe("fake gateway REST routes", () => {
  it.each([
    {
      name: "JSON body",
      reply: { status: 201, body: { id: "a1" } },
      expected: { status: 201, type: "application/json", text: '{"id":"a1"}' },
    },
    {
      name: "text body",
      reply: { body: "plain" },
      expected: { status: 200, type: "text/plain; charset=utf-8", text: "plain" },
    },
    {
      name: "headers that override the content type",
      reply: { body: "<p/>", headers: { "Content-Type": "text/html" } },
      expected: { status: 200, type: "text/html", text: "<p/>" },
    },
    {
      name: "no body",
      reply: { status: 204 },
      expected: { status: 204, type: null, text: "" },
    },
  ])("answers a registered route with $name", async ({ reply, expected }) => {
    gateway.route("post", "/v1/things", reply);
    const response = await call("POST", "/v1/things");
    expect({
      status: response.status,
      type: response.headers.get("content-type"),
      text: await response.text(),
    }).toEqual(expected);
  });

  it.each([
    ["an unknown path", "GET", "/v1/nothing"],
    ["a known path with another method", "DELETE", "/v1/known"],
  ])("answers 404 JSON for %s", async (_name, method, path) => {
    gateway.route("GET", "/v1/known", { body: {} });
    const response = await call(method, path);
    expect(response.status).toBe(404);
    expect(await response.json()).toEqual({ error: `no route for ${method} ${path}` });
  });

  it("lets a page on another origin call it", async () => {
    gateway.route("POST", "/v1/things", { body: {} });
    const preflight = await call("OPTIONS", "/v1/things");
    expect(preflight.status).toBe(204);
    expect(preflight.headers.get("access-control-allow-headers")).toBe(
      "Authorization, Content-Type",
    );
    const answer = await call("POST", "/v1/things");
    expect(answer.headers.get("access-control-allow-origin")).toBe("*");
  });

  it("hands the request to a route handler", async () => {
    let seen: RouteRequest | undefined;
    gateway.route("PUT", "/v1/echo", async (request) => {
      seen = request;
      await Promise.resolve();
      return { body: { echoed: JSON.parse(request.body) as unknown } };
    });

    const response = await call("PUT", "/v1/echo?mode=full", '{"n":1}');

    expect(await response.json()).toEqual({ echoed: { n: 1 } });
    expect(seen).toMatchObject({ method: "PUT", path: "/v1/echo", body: '{"n":1}' });
    expect(seen?.query.get("mode")).toBe("full");
  });

  it("answers 500 when a handler throws", async () => {
    gateway.route("GET", "/v1/broken", () => {
      throw new Error("handler failed");
    });
    const response = await call("GET", "/v1/broken");
    expect(response.status).toBe(500);
    expect(await response.json()).toEqual({ error: "Error: handler failed" });
  });

  it("holds the answer back for delayMs", async () => {
    gateway.route("GET", "/v1/slow", { body: "late", delayMs: 150 });
    const started = performance.now();
    await (await call("GET", "/v1/slow")).text();
    expect(performance.now() - started).toBeGreaterThanOrEqual(140);
  });

  it("lets a later registration replace an earlier one, and clear remove it", async () => {
    gateway.route("GET", "/v1/value", { body: "first" });
    gateway.route("GET", "/v1/value", { body: "second" });
    expect(await (await call("GET", "/v1/value")).text()).toBe("second");

    gateway.clear();
    expect((await call("GET", "/v1/value")).status).toBe(404);
  });
});
