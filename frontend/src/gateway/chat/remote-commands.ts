// A chat turn run here on behalf of another of the user's devices: the gateway relays the
// command, this desktop sends it as an agent turn in the open workspace, and the reply's
// completion, its error or a time-out is answered back to the gateway.
import { buildChatStream } from "../../lib/outgoing-messages";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { readOptionalString } from "../gateway-record";
import type { RoutedMessage } from "../handler-registry";
import { sendGatewayMessage } from "../send";
import { workspaceIdOf, workspacePathOf } from "../workspace-identity";
import { historyOf } from "./send-turn";
import type { RemoteCommandPlace, RemoteCommandResult } from "./store-places";
import { errorMessage } from "../../lib/failure-text";

export const MOBILE_COMMAND_TIMEOUT_MS = 120_000;
export const WORKSPACE_MISMATCH =
  "Workspace mismatch: this desktop runtime does not own the requested workspace";
export const COMMAND_TIMED_OUT = `Desktop command timed out after ${String(MOBILE_COMMAND_TIMEOUT_MS)}ms`;

interface PendingCommand {
  workspaceId: string;
  timer: ReturnType<typeof setTimeout>;
}

/** Commands waiting for their reply, by the gateway's request id, for the page's lifetime. */
const pending = new Map<string, PendingCommand>();

type Outcome = { success: true; result: RemoteCommandResult } | { success: false; error: string };

function answer(workspaceId: string, requestId: string, outcome: Outcome): Promise<void> {
  return sendGatewayMessage({
    type: "command_execution_result",
    data: {
      workspaceId,
      requestId,
      success: outcome.success,
      ...(outcome.success ? { result: outcome.result } : { error: outcome.error }),
      timestamp: new Date().toISOString(),
    },
  });
}

/** The first of completion, error and time-out answers the command; later ones do nothing. */
function settle(requestId: string, outcome: Outcome): void {
  const entry = pending.get(requestId);
  if (entry === undefined) return;
  clearTimeout(entry.timer);
  pending.delete(requestId);
  // The gateway gives up on its own when the answer cannot be handed over.
  answer(entry.workspaceId, requestId, outcome).catch(() => undefined);
}

function register(requestId: string, workspaceId: string): void {
  // A repeated id replaces the entry; the old timer must not settle the new command.
  const previous = pending.get(requestId);
  if (previous !== undefined) clearTimeout(previous.timer);
  const timer = setTimeout(
    () => settle(requestId, { success: false, error: COMMAND_TIMED_OUT }),
    MOBILE_COMMAND_TIMEOUT_MS,
  );
  pending.set(requestId, { workspaceId, timer });
}

export async function handleMobileCommand({ record }: RoutedMessage): Promise<void> {
  const workspaceId = readOptionalString(record, "workspaceId");
  const command = readOptionalString(record, "command");
  const requestId = readOptionalString(record, "requestId");
  if (workspaceId === null || command === null || requestId === null) return;
  const session = useSessionStore.getState();
  // Another desktop holding the same folder must not run this desktop's command twice.
  const target = readOptionalString(record, "targetSession");
  if (target !== null && target !== session.runtimeSessionId) return;
  if (workspaceId !== workspaceIdOf(session.workspace)) {
    await answer(workspaceId, requestId, { success: false, error: WORKSPACE_MISMATCH });
    return;
  }

  const conversationId =
    readOptionalString(record, "conversationId") ?? session.conversationId ?? crypto.randomUUID();
  if (session.conversationId === null) session.setConversationId(conversationId);
  const ts = Date.now();
  useSessionStore
    .getState()
    .appendMessage({ id: requestId, role: "user", content: command, ts, origin: "mobile" });
  useTimelineStore
    .getState()
    .appendUserText({ id: requestId, content: command, ts, origin: "mobile" });
  register(requestId, workspaceId);

  const live = useSessionStore.getState();
  const turn = buildChatStream({
    text: command,
    conversationId,
    targetSession: live.runtimeSessionId,
    workspaceId,
    workspaceRoot: workspacePathOf(live.workspace),
    history: historyOf(live.messages),
    mode: "agent",
    requestId,
    messageId: requestId,
  });
  try {
    await sendGatewayMessage(turn);
  } catch (error) {
    const reason = errorMessage(error);
    useConnectionStore.getState().setError(reason);
    settle(requestId, { success: false, error: reason });
  }
}

/** Where the stream handling reports the end of a reply to a remote command. */
export const remoteCommandOwner: RemoteCommandPlace = {
  complete: (requestId, result) => settle(requestId, { success: true, result }),
  fail: (requestId, error) => settle(requestId, { success: false, error }),
};

/** Forgets every waiting command and its timer (tests start from a clean page). */
export function resetRemoteCommands(): void {
  for (const entry of pending.values()) clearTimeout(entry.timer);
  pending.clear();
}
