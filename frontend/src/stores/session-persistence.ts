// Where the session store keeps its state in "prefs.json": four keys per user, scoped by the
// signed-in user's id (read at every access), and the legacy shared workspace key.
import { openPrefs } from "../lib/prefs-file";
import type { ConversationRecord, WorkspaceInfo } from "../types/session";
import { errorMessage } from "../lib/failure-text";
import { currentUserScope } from "./auth-store";
import { useTimelineStore } from "./timeline-store";

export const LEGACY_WORKSPACE_KEY = "session.workspace";

export const sessionKeys = {
  workspace: (scope: string) => `session.workspace.by_user.${scope}`,
  recentWorkspaces: (scope: string) => `session.recent_workspaces.by_user.${scope}`,
  conversations: (scope: string) => `session.conversations.by_user.${scope}`,
  deletedConversations: (scope: string) => `session.deleted_conversations.by_user.${scope}`,
};

export interface SessionWrite {
  /** A workspace, or null to delete the key; absent leaves it alone. */
  workspace?: WorkspaceInfo | null;
  recentWorkspaces?: WorkspaceInfo[];
  conversations?: ConversationRecord[];
  deletedConversationIds?: string[];
}

/** Writes the given keys under the current user's scope and saves the file. */
export async function writeSession(change: SessionWrite): Promise<void> {
  const scope = currentUserScope();
  const prefs = await openPrefs();
  if (change.workspace === null) prefs.delete(sessionKeys.workspace(scope));
  else if (change.workspace !== undefined)
    prefs.set(sessionKeys.workspace(scope), change.workspace);
  if (change.recentWorkspaces !== undefined) {
    prefs.set(sessionKeys.recentWorkspaces(scope), change.recentWorkspaces);
  }
  if (change.conversations !== undefined) {
    prefs.set(sessionKeys.conversations(scope), change.conversations);
  }
  if (change.deletedConversationIds !== undefined) {
    prefs.set(sessionKeys.deletedConversations(scope), change.deletedConversationIds);
  }
  await prefs.save();
}

export const CONVERSATIONS_NOT_SAVED = "Conversations could not be saved on this computer";

let conversationFailureShown = false;

/**
 * Fire-and-forget form: a failed write leaves the in-memory state authoritative. It is logged,
 * and the first failed save of the conversations is shown in the timeline (once per page: the
 * next saves would most likely fail the same way).
 */
export function persistSession(change: SessionWrite): void {
  writeSession(change).catch((error: unknown) => {
    console.warn("saving the session failed", error);
    if (change.conversations === undefined || conversationFailureShown) return;
    conversationFailureShown = true;
    useTimelineStore.getState().appendSystemNotice({
      variant: "error",
      text: `${CONVERSATIONS_NOT_SAVED}: ${errorMessage(error)}`,
    });
  });
}
