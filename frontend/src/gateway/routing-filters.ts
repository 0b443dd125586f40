// Whether a gateway message concerns this runtime session, its workspace and the conversation
// shown. Each filter reads the flattened record and the stores at the moment it is asked.
import { isObject } from "../lib/json";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { readConversationId, readOptionalString, type GatewayRecord } from "./gateway-record";
import { workspaceIdOf } from "./workspace-identity";

/** Untargeted messages pass; targeted ones wait for the handshake and must name this session. */
export function matchesRuntimeSession(record: GatewayRecord): boolean {
  const target = readOptionalString(record, "targetSession");
  if (target === null) return true;
  const { runtimeSessionId } = useSessionStore.getState();
  if (runtimeSessionId === null) {
    return useConnectionStore.getState().runtimeState !== "awaiting_handshake";
  }
  return target === runtimeSessionId;
}

function fromMobile(record: GatewayRecord): boolean {
  return record.sourceDevice === "mobile";
}

/** Whether a message of this conversation belongs in the conversation view. */
export function shouldTrackConversationPayload(
  conversationId: string | null,
  record: GatewayRecord,
): boolean {
  const session = useSessionStore.getState();
  const current = session.conversationId;
  if (session.localNewConversationPending) return false;
  if (conversationId === null) return current === null && !fromMobile(record);
  if (session.isConversationDeleted(conversationId)) return false;
  if (current === null && fromMobile(record)) return false;
  return current === null || current === conversationId;
}

/** Makes the message's conversation the active one when none is active. */
export function adoptConversation(conversationId: string | null): void {
  if (conversationId === null) return;
  const session = useSessionStore.getState();
  if (session.conversationId === null) session.setConversationId(conversationId);
}

export function shouldHandleConversationEvent(record: GatewayRecord): boolean {
  if (!matchesRuntimeSession(record)) return false;
  const conversationId = readConversationId(record);
  if (!shouldTrackConversationPayload(conversationId, record)) return false;
  adoptConversation(conversationId);
  return true;
}

function openWorkspaceId(): string | null {
  return workspaceIdOf(useSessionStore.getState().workspace);
}

/** A message naming another workspace passes only while no workspace is open. */
export function matchesWorkspaceScope(record: GatewayRecord): boolean {
  const workspaceId = readOptionalString(record, "workspaceId");
  const open = openWorkspaceId();
  return workspaceId === null || open === null || workspaceId === open;
}

export function shouldHandleWorkspaceEvent(record: GatewayRecord): boolean {
  return matchesRuntimeSession(record) && matchesWorkspaceScope(record);
}

/**
 * The stricter gate of requests that ask this runtime to act or answer: a request naming a
 * workspace is refused unless it is the open one.
 */
export function workspaceMatchesRequest(record: GatewayRecord): boolean {
  const workspaceId = readOptionalString(record, "workspaceId");
  return workspaceId === null || workspaceId === openWorkspaceId();
}

/** A created checkpoint is scoped by its own `workspaceId` and `targetSession`. */
export function checkpointPayloadScope(record: GatewayRecord): GatewayRecord {
  return isObject(record.checkpoint) ? { ...record, ...record.checkpoint } : record;
}

/** Whether a checkpoint entry of this workspace id may be kept. */
export function matchesCurrentWorkspaceId(workspaceId: unknown): boolean {
  const open = openWorkspaceId();
  return open === null || workspaceId === open;
}
