// The session store: the open workspace, the recent workspaces, the local conversation history
// and the active conversation, persisted per user in "prefs.json", plus the runtime session and
// chat mode flags the chat, gateway and agent code read and write.
import { create } from "zustand";
import { resetWorkspaceScopedDesktopState } from "./runtime-reset";
import type {
  ChatMessage,
  ConversationRecord,
  DesktopUiMode,
  PermissionMode,
  WorkspaceInfo,
} from "../types/session";
import { onUserIdChange } from "./auth-store";
import { loadSession } from "./session-load";
import { persistSession, writeSession } from "./session-persistence";
import {
  buildConversationRecord,
  MAX_DELETED_CONVERSATION_IDS,
  mergeConversations,
  pickInitialConversation,
  pushRecentWorkspace,
  sortAndLimit,
  upsertConversation,
} from "./session-records";

interface SessionData {
  hydrated: boolean;
  workspace: WorkspaceInfo | null;
  recentWorkspaces: WorkspaceInfo[];
  conversations: ConversationRecord[];
  deletedConversationIds: string[];
  runtimeSessionId: string | null;
  conversationId: string | null;
  localNewConversationPending: boolean;
  messages: ChatMessage[];
  currentMode: DesktopUiMode;
  permissionMode: PermissionMode;
  conversationLocale: string;
  pendingPlan: boolean;
  activeCascadeFlowId: string | null;
}

interface SessionActions {
  hydrate: () => Promise<void>;
  setWorkspace: (workspace: WorkspaceInfo | null) => void;
  setRuntimeSessionId: (id: string | null) => void;
  setConversationId: (id: string | null) => void;
  setCurrentMode: (mode: DesktopUiMode) => void;
  setPermissionMode: (mode: PermissionMode) => void;
  setConversationLocale: (locale: string) => void;
  setPendingPlan: (pending: boolean) => void;
  setActiveCascadeFlowId: (id: string | null) => void;
  appendMessage: (message: ChatMessage) => void;
  clearMessages: () => void;
  truncateMessagesAt: (id: string, options?: { keep?: "including" | "before" }) => void;
  startNewConversation: () => void;
  selectConversation: (id: string) => void;
  deleteConversation: (id: string) => Promise<void>;
  isConversationDeleted: (id: string) => boolean;
  restoreConversation: (record: ConversationRecord) => Promise<void>;
  mergeRemoteConversations: (records: ConversationRecord[]) => void;
  clearRuntimeState: () => void;
  reset: () => void;
}

export type SessionState = SessionData & SessionActions;

const INITIAL: SessionData = {
  hydrated: false,
  workspace: null,
  recentWorkspaces: [],
  conversations: [],
  deletedConversationIds: [],
  runtimeSessionId: null,
  conversationId: null,
  localNewConversationPending: false,
  messages: [],
  currentMode: "aiChat",
  permissionMode: "auto_run",
  conversationLocale: "en",
  pendingPlan: false,
  activeCascadeFlowId: null,
};

type ActiveConversation = Pick<
  SessionData,
  "conversationId" | "localNewConversationPending" | "messages"
>;

function noActiveConversation(): ActiveConversation {
  return { conversationId: null, localNewConversationPending: false, messages: [] };
}

function showConversation(record: ConversationRecord): ActiveConversation {
  return {
    conversationId: record.id,
    localNewConversationPending: false,
    messages: record.messages,
  };
}

function sameWorkspace(a: WorkspaceInfo | null, b: WorkspaceInfo | null): boolean {
  return a?.path === b?.path && a?.name === b?.name;
}

export const useSessionStore = create<SessionState>()((set, get) => {
  // Bumped by every hydrate and reset: a load that was overtaken (a slower load for the
  // previous user) must not land over the newer state.
  let loadGeneration = 0;

  /** Writes the active conversation's record after its message list changed. */
  const recordMessages = (messages: ChatMessage[]) => {
    const { conversationId, conversations, workspace } = get();
    if (conversationId === null || messages.length === 0) {
      set({ messages });
      return;
    }
    const existing = conversations.find((record) => record.id === conversationId);
    const record = buildConversationRecord(conversationId, messages, existing, workspace?.path);
    const next = upsertConversation(conversations, record);
    set({ messages, conversations: next });
    persistSession({ conversations: next });
  };

  return {
    ...INITIAL,

    hydrate: async () => {
      const generation = ++loadGeneration;
      const loaded = await loadSession();
      if (generation !== loadGeneration) return;
      set(loaded === null ? { hydrated: true } : { ...loaded, hydrated: true });
    },

    setWorkspace: (workspace) => {
      const current = get();
      const changed = !sameWorkspace(current.workspace, workspace);
      if (changed) resetWorkspaceScopedDesktopState();
      const recentWorkspaces =
        workspace === null
          ? current.recentWorkspaces
          : pushRecentWorkspace(current.recentWorkspaces, workspace);
      set({
        workspace,
        recentWorkspaces,
        ...(changed ? { runtimeSessionId: null, ...noActiveConversation() } : {}),
      });
      persistSession({ workspace, recentWorkspaces });
    },

    setRuntimeSessionId: (runtimeSessionId) => set({ runtimeSessionId }),
    setConversationId: (conversationId) =>
      set({ conversationId, localNewConversationPending: false }),
    setCurrentMode: (currentMode) => set({ currentMode }),
    setPermissionMode: (permissionMode) => set({ permissionMode }),
    setConversationLocale: (conversationLocale) => set({ conversationLocale }),
    setPendingPlan: (pendingPlan) => set({ pendingPlan }),
    setActiveCascadeFlowId: (activeCascadeFlowId) => set({ activeCascadeFlowId }),

    appendMessage: (message) => {
      const { messages } = get();
      // A reply carries the id of the turn it answers (a remote command's reply is matched to
      // the command that way), so a message is known by its id and its role together.
      if (messages.some((entry) => entry.id === message.id && entry.role === message.role)) return;
      recordMessages([...messages, message]);
    },

    clearMessages: () => set({ messages: [] }),

    truncateMessagesAt: (id, { keep = "including" } = {}) => {
      const { messages } = get();
      const index = messages.findIndex((entry) => entry.id === id);
      if (index < 0) return;
      recordMessages(messages.slice(0, keep === "including" ? index + 1 : index));
    },

    startNewConversation: () =>
      set({ conversationId: null, messages: [], localNewConversationPending: true }),

    selectConversation: (id) => {
      const record = get().conversations.find((entry) => entry.id === id);
      if (record === undefined) return;
      set(showConversation(record));
    },

    deleteConversation: async (id) => {
      const { conversations, deletedConversationIds, conversationId } = get();
      if (!conversations.some((record) => record.id === id)) return;
      const remaining = conversations.filter((record) => record.id !== id);
      const deleted = [id, ...deletedConversationIds.filter((entry) => entry !== id)].slice(
        0,
        MAX_DELETED_CONVERSATION_IDS,
      );
      set({
        conversations: remaining,
        deletedConversationIds: deleted,
        ...(conversationId === id ? noActiveConversation() : {}),
      });
      await writeSession({ conversations: remaining, deletedConversationIds: deleted });
    },

    isConversationDeleted: (id) => get().deletedConversationIds.includes(id),

    restoreConversation: async (record) => {
      const { conversations, deletedConversationIds } = get();
      if (conversations.some((entry) => entry.id === record.id)) return;
      const restored = sortAndLimit([record, ...conversations]);
      const deleted = deletedConversationIds.filter((entry) => entry !== record.id);
      set({ conversations: restored, deletedConversationIds: deleted });
      await writeSession({ conversations: restored, deletedConversationIds: deleted });
    },

    mergeRemoteConversations: (records) => {
      const state = get();
      const merged = mergeConversations(state.conversations, records, state.deletedConversationIds);
      if (merged === null) return;
      const idle = state.conversationId === null && state.messages.length === 0;
      const initial = idle ? pickInitialConversation(merged, state.workspace) : undefined;
      set({ conversations: merged, ...(initial === undefined ? {} : showConversation(initial)) });
      persistSession({ conversations: merged });
    },

    clearRuntimeState: () =>
      set({
        runtimeSessionId: null,
        ...noActiveConversation(),
        pendingPlan: false,
        activeCascadeFlowId: null,
        conversationLocale: "en",
      }),

    reset: () => {
      loadGeneration += 1;
      set(INITIAL);
    },
  };
});

let sessionBound = false;

/**
 * Follows the signed-in user once per page: whenever the user id changes, the store is reset
 * and loaded again under the new user's keys.
 */
export function bindSessionStoreToAuth(): void {
  if (sessionBound) return;
  sessionBound = true;
  onUserIdChange(() => {
    useSessionStore.getState().reset();
    void useSessionStore.getState().hydrate();
  });
}
