// What the views agree the agent's link is: the gateway connection and the runtime handshake
// in one word, with the text that explains it.
import type { ConnectionStatus, RuntimeConnectionState } from "../stores/connection-store";

export type LinkState =
  | { kind: "offline"; detail: string }
  | { kind: "connecting"; detail: string }
  | { kind: "reconnecting"; detail: string }
  | { kind: "handshake-pending"; detail: string }
  | { kind: "ready" };

export type LinkKind = LinkState["kind"];

export interface LinkInput {
  status: ConnectionStatus;
  runtimeState: RuntimeConnectionState;
  runtimeSessionId: string | null;
}

export const LINK_DETAILS = {
  offline: "Not connected to the gateway. Check your network or sign-in state.",
  connecting: "Opening a secure desktop session.",
  reconnecting: "Desktop lost the gateway link and is retrying.",
  handshake: "Gateway is handing this session off to the desktop runtime.",
  notConfirmed: "Runtime has not confirmed yet. Send once it reports ready.",
} as const;

/** The link, first match wins: the connection status, then the runtime's handshake. */
export function deriveLink({ status, runtimeState, runtimeSessionId }: LinkInput): LinkState {
  if (status === "disconnected") return { kind: "offline", detail: LINK_DETAILS.offline };
  if (status === "connecting") return { kind: "connecting", detail: LINK_DETAILS.connecting };
  if (status === "reconnecting") return { kind: "reconnecting", detail: LINK_DETAILS.reconnecting };
  if (runtimeState === "awaiting_handshake") {
    return { kind: "handshake-pending", detail: LINK_DETAILS.handshake };
  }
  if (runtimeState !== "ready" || runtimeSessionId === null) {
    return { kind: "handshake-pending", detail: LINK_DETAILS.notConfirmed };
  }
  return { kind: "ready" };
}
