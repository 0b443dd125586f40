// The page's wrappers of the core's three gateway commands. Every message the page sends to the
// gateway, whatever feature sends it, leaves through wsSend.
import { Channel, invoke } from "../lib/native";
import type { ConnectionStatus } from "../stores/connection-store";

/** What the page asks the core to connect with; optional fields without a value are left out. */
export interface WsConnectOpts {
  url: string;
  token: string;
  sessionToken?: string;
  lastSeq?: number;
  resuming?: boolean;
  deviceId: string;
  platform: string;
  clientVersion: string;
  workspaceRoot?: string;
  workspaceId?: string;
}

/** One event the core writes into the relay channel. */
export type WsEvent =
  | { kind: "status"; status: ConnectionStatus }
  | { kind: "error"; message: string }
  | { kind: "message"; data: unknown };

/** Resolves once the core has started a client for these options; rejects with its error text. */
export async function wsConnect(opts: WsConnectOpts, events: Channel<WsEvent>): Promise<void> {
  await invoke("ws_connect", { opts, events });
}

/** Queues one complete message, as JSON text, on the running client. */
export async function wsSend(json: string): Promise<void> {
  await invoke("ws_send", { json });
}

/** Stops the running client, if any. */
export async function wsDisconnect(): Promise<void> {
  await invoke("ws_disconnect");
}
