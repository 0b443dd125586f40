import { afterEach, beforeEach } from "vitest";
import { startFakeGateway, type FakeGateway } from "../gateway.js";
import { connect, type TestClient } from "./ws-client.js";

export interface PlainGatewayFixture {
  /** The gateway of the running test. */
  gateway(): FakeGateway;
  /** A new client connection, ended after the test. */
  open(): Promise<TestClient>;
}

/** A plain gateway started before each test of the file, and its clients, ended after it. */
export function usePlainGateway(): PlainGatewayFixture {
  let gateway: FakeGateway | undefined;
  const clients: TestClient[] = [];
  beforeEach(async () => {
    gateway = await startFakeGateway();
  });
  afterEach(async () => {
    for (const client of clients.splice(0)) client.ws.terminate();
    await gateway?.close();
  });
  const current = () => {
    if (gateway === undefined) throw new Error("no gateway outside a test");
    return gateway;
  };
  return {
    gateway: current,
    open: async () => {
      const client = await connect(current().wsUrl);
      clients.push(client);
      return client;
    },
  };
}
