// Sending one catalogued message to the gateway as JSON text.
import type { OutboundMessage } from "@quorvantel/shared";
import { wsSend } from "./ws-commands";

export function sendGatewayMessage(message: OutboundMessage): Promise<void> {
  return wsSend(JSON.stringify(message));
}
