// Loading the session store's persisted state for the current user, with the one-time adoption
// of the workspace an older build stored for everybody.
import type { StoreFile } from "../lib/native/store";
import type { ChatMessage, ConversationRecord, WorkspaceInfo } from "../types/session";
import { currentUserScope } from "./auth-store";
import { openPrefs } from "../lib/prefs-file";
import { LEGACY_WORKSPACE_KEY, sessionKeys } from "./session-persistence";
import {
  asWorkspace,
  cleanConversations,
  cleanDeletedIds,
  cleanRecentWorkspaces,
  pickInitialConversation,
  pushRecentWorkspace,
} from "./session-records";

export interface LoadedSession {
  workspace: WorkspaceInfo | null;
  recentWorkspaces: WorkspaceInfo[];
  conversations: ConversationRecord[];
  deletedConversationIds: string[];
  conversationId: string | null;
  localNewConversationPending: false;
  messages: ChatMessage[];
}

/** Moves the legacy shared workspace into this user's keys; answers it, or null. */
async function adoptLegacyWorkspace(
  prefs: StoreFile,
  scope: string,
  recent: WorkspaceInfo[],
): Promise<{ workspace: WorkspaceInfo; recent: WorkspaceInfo[] } | null> {
  const legacy = asWorkspace(prefs.get(LEGACY_WORKSPACE_KEY));
  if (legacy === null) return null;
  const nextRecent = pushRecentWorkspace(recent, legacy);
  prefs.set(sessionKeys.workspace(scope), legacy);
  prefs.set(sessionKeys.recentWorkspaces(scope), nextRecent);
  prefs.delete(LEGACY_WORKSPACE_KEY);
  // The adopted state is in memory either way; a failed save only means a later load adopts again.
  await prefs.save().catch(() => undefined);
  return { workspace: legacy, recent: nextRecent };
}

/** The current user's persisted session, or null when the store file cannot be read. */
export async function loadSession(): Promise<LoadedSession | null> {
  try {
    const scope = currentUserScope();
    const prefs = await openPrefs();
    let workspace = asWorkspace(prefs.get(sessionKeys.workspace(scope)));
    let recentWorkspaces = cleanRecentWorkspaces(prefs.get(sessionKeys.recentWorkspaces(scope)));
    const stored = cleanConversations(prefs.get(sessionKeys.conversations(scope)));
    const deletedConversationIds = cleanDeletedIds(
      prefs.get(sessionKeys.deletedConversations(scope)),
    );
    if (workspace === null && scope !== "__anon") {
      const adopted = await adoptLegacyWorkspace(prefs, scope, recentWorkspaces);
      if (adopted !== null) ({ workspace, recent: recentWorkspaces } = adopted);
    }
    const deleted = new Set(deletedConversationIds);
    const conversations = stored.filter((record) => !deleted.has(record.id));
    const initial = pickInitialConversation(conversations, workspace);
    return {
      workspace,
      recentWorkspaces,
      conversations,
      deletedConversationIds,
      conversationId: initial?.id ?? null,
      localNewConversationPending: false,
      messages: initial?.messages ?? [],
    };
  } catch (error) {
    // The store then starts empty and marks itself hydrated.
    console.warn("loading the saved session failed", error);
    return null;
  }
}
