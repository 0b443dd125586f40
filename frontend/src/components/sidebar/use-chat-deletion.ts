// Deleting a chat from the sidebar with a short window to take it back. The local record goes
// at once; the gateway's copy only once the deletion can no longer be undone (the notice timed
// out, was dismissed or replaced by the next deletion, or the sidebar went away), so an undo
// really restores the chat everywhere.
import { useCallback, useEffect, useRef, useState } from "react";
import { GATEWAY_HTTP } from "../../config/build-constants";
import { deleteChatConversation } from "../../lib/api/api-models";
import { useAuthStore } from "../../stores/auth-store";
import { hydrateTimelineFromMessages } from "../../stores/hydrate-timeline";
import { resetConversationView } from "../../stores/conversation-view";
import { useSessionStore } from "../../stores/session-store";
import type { ConversationRecord } from "../../types/session";

export const UNDO_WINDOW_MS = 5000;

interface PendingDeletion {
  record: ConversationRecord;
  wasActive: boolean;
  /** The token of the deletion's moment: a sign-out in the window still deletes. */
  token: string | null;
}

function deleteAtGateway({ record, token }: PendingDeletion): void {
  if (token === null) return;
  deleteChatConversation(GATEWAY_HTTP, token, record.id).catch((error: unknown) => {
    console.warn("server conversation delete failed", error);
  });
}

export function useChatDeletion() {
  const [notice, setNotice] = useState<ConversationRecord | null>(null);
  const pending = useRef<PendingDeletion | null>(null);
  const timer = useRef<number | undefined>(undefined);

  /** Ends the undo window of the pending deletion, if any, and sends it to the gateway. */
  const commit = useCallback(() => {
    window.clearTimeout(timer.current);
    timer.current = undefined;
    const deletion = pending.current;
    pending.current = null;
    if (deletion !== null) deleteAtGateway(deletion);
  }, []);

  useEffect(() => commit, [commit]);

  const remove = async (id: string) => {
    const { conversations, conversationId, deleteConversation } = useSessionStore.getState();
    const record = conversations.find((entry) => entry.id === id);
    if (record === undefined) return;
    const deletion = {
      record,
      wasActive: conversationId === id,
      token: useAuthStore.getState().accessToken,
    };
    await deleteConversation(id);
    if (deletion.wasActive) resetConversationView();
    // Only the latest deletion can be undone: an earlier one becomes final now.
    commit();
    pending.current = deletion;
    setNotice(record);
    timer.current = window.setTimeout(() => {
      commit();
      setNotice(null);
    }, UNDO_WINDOW_MS);
  };

  const undo = () => {
    const deletion = pending.current;
    if (deletion === null) return;
    window.clearTimeout(timer.current);
    timer.current = undefined;
    pending.current = null;
    setNotice(null);
    const session = useSessionStore.getState();
    void session.restoreConversation(deletion.record);
    if (deletion.wasActive) {
      session.selectConversation(deletion.record.id);
      hydrateTimelineFromMessages(deletion.record.messages);
    }
  };

  const dismiss = () => {
    commit();
    setNotice(null);
  };

  return { notice, remove, undo, dismiss };
}
