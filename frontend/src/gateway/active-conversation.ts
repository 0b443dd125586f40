// Which conversation the window shows, as told to the gateway. A new conversation's first turn
// announces it just ahead of the turn, and the session hook announces every change of view; one
// record of the last announcement keeps the gateway from hearing the same one twice.
import type { GatewayMessage } from "../lib/outgoing-messages";
import { sendGatewayMessage } from "./send";

let lastAnnounced: string | null = null;

export function buildSetActiveConversation(
  conversationId: string,
  targetSession: string,
  workspaceId: string | null,
): GatewayMessage<"set_active_conversation"> {
  return {
    type: "set_active_conversation",
    data: {
      conversationId,
      targetSession,
      ...(workspaceId === null ? {} : { workspaceId }),
      timestamp: new Date().toISOString(),
    },
  };
}

/**
 * Sends "set_active_conversation" unless the same one was the last sent. A failed one is
 * forgotten, so the next call sends it again.
 */
export async function announceActiveConversation(
  conversationId: string,
  targetSession: string,
  workspaceId: string | null,
  send: (message: GatewayMessage) => Promise<void> = sendGatewayMessage,
): Promise<void> {
  const key = JSON.stringify([targetSession, conversationId, workspaceId]);
  if (key === lastAnnounced) return;
  lastAnnounced = key;
  try {
    await send(buildSetActiveConversation(conversationId, targetSession, workspaceId));
  } catch (error) {
    if (lastAnnounced === key) lastAnnounced = null;
    throw error;
  }
}

/** Nothing counts as announced any more: no conversation, no session, or another sign-in. */
export function forgetActiveConversation(): void {
  lastAnnounced = null;
}
