// What a reconnect needs to resume the gateway session: the token of the last hello_ack and the
// sequence number of the last replayable message, both belonging to one workspace path.
import { isReplayBufferedType } from "@quorvantel/shared";
import { GATEWAY_RESUME_SLOT, registerRuntimeReset } from "../stores/runtime-reset";

interface WsResumeState {
  workspaceRoot: string | null;
  sessionToken: string | null;
  lastSeq: number;
}

/** Either all three (resuming) or nothing (a new session). */
export type ResumeSnapshot =
  { sessionToken: string; lastSeq: number; resuming: true } | Record<string, never>;

const wsResumeState: WsResumeState = { workspaceRoot: null, sessionToken: null, lastSeq: 0 };

export function resetWsResumeState(): void {
  wsResumeState.workspaceRoot = null;
  wsResumeState.sessionToken = null;
  wsResumeState.lastSeq = 0;
}

registerRuntimeReset(GATEWAY_RESUME_SLOT, resetWsResumeState);

/**
 * The resume data for a connect to this workspace path. Another path than the remembered one
 * re-keys the state to it and empties it, so a session never resumes into another folder.
 */
export function getWsResumeSnapshot(workspaceRoot: string | null): ResumeSnapshot {
  if (wsResumeState.workspaceRoot !== workspaceRoot) {
    resetWsResumeState();
    wsResumeState.workspaceRoot = workspaceRoot;
  }
  const { sessionToken, lastSeq } = wsResumeState;
  return sessionToken === null ? {} : { sessionToken, lastSeq, resuming: true };
}

/**
 * Counts a message of one of the replayable types: up to its `replaySeq` when it carries a
 * usable one (never down), else by one. Other types leave the count alone.
 */
export function noteReplayProgress(type: string, replaySeq: unknown): void {
  if (!isReplayBufferedType(type)) return;
  wsResumeState.lastSeq =
    typeof replaySeq === "number" && Number.isFinite(replaySeq) && replaySeq >= 0
      ? Math.max(wsResumeState.lastSeq, replaySeq)
      : wsResumeState.lastSeq + 1;
}

/**
 * Keeps the token of a hello_ack. Without one the gateway offers no resume, and the count
 * starts again; with one the count stays, resumed session or new.
 */
export function noteHelloAckToken(sessionToken: string | null): void {
  wsResumeState.sessionToken = sessionToken;
  if (sessionToken === null) wsResumeState.lastSeq = 0;
}
