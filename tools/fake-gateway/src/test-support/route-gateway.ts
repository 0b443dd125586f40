import { afterAll, beforeAll, beforeEach } from "vitest";
import { startFakeGateway, type FakeGateway } from "../gateway.js";

/** One REST answer: its status, its parsed body, and where it redirects, if it does. */
export interface RestAnswer {
  status: number;
  body: unknown;
  location?: string;
}

export interface RestCallOptions {
  /** Sent as the bearer token; the fixture's default token when absent. */
  token?: string;
  /** Sent as JSON. */
  body?: unknown;
}

export interface RouteGatewayFixture {
  gateway: () => FakeGateway;
  call: (method: string, path: string, options?: RestCallOptions) => Promise<RestAnswer>;
}

/**
 * One gateway for the file's tests, cleared before each test and given its routes again by
 * `install`; `call` sends it one REST request (redirects are answered, not followed).
 */
export function useRouteGateway(
  install: (gateway: FakeGateway) => void,
  defaultToken?: string,
): RouteGatewayFixture {
  let started: FakeGateway | undefined;
  const gateway = () => {
    if (started === undefined) throw new Error("no gateway outside the tests");
    return started;
  };
  beforeAll(async () => {
    started = await startFakeGateway();
  });
  afterAll(() => started?.close());
  beforeEach(() => {
    gateway().clear();
    install(gateway());
  });

  async function call(
    method: string,
    path: string,
    options: RestCallOptions = {},
  ): Promise<RestAnswer> {
    const headers: Record<string, string> = {};
    const token = options.token ?? defaultToken;
    if (token !== undefined) headers.authorization = `Bearer ${token}`;
    if (options.body !== undefined) headers["content-type"] = "application/json";
    const response = await fetch(`${gateway().httpUrl}${path}`, {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      redirect: "manual",
    });
    const text = await response.text();
    const location = response.headers.get("location");
    return {
      status: response.status,
      body: text === "" ? undefined : (JSON.parse(text) as unknown),
      ...(location === null ? {} : { location }),
    };
  }

  return { gateway, call };
}
