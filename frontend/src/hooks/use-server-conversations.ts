// Loads this desktop's conversation history from the gateway into the session store whenever
// the sign-in or the stored session changes: on sign-in, on a new token and after the session
// store has loaded a user's records.
import { useEffect } from "react";
import { GATEWAY_HTTP } from "../config/build-constants";
import { fetchChatConversations } from "../lib/api/api-models";
import { DESKTOP_SURFACE, toConversationRecords } from "../lib/conversations/server-conversations";
import { useAuthStore } from "../stores/auth-store";
import { useSessionStore } from "../stores/session-store";

export const SERVER_HISTORY_LIMIT = 50;

export function useServerConversations(): void {
  const accessToken = useAuthStore((state) => state.accessToken);
  const status = useAuthStore((state) => state.status);
  const hydrated = useSessionStore((state) => state.hydrated);

  useEffect(() => {
    if (status !== "signed_in" || accessToken === null || !hydrated) return;
    // An answer that arrives after a newer change belongs to an older sign-in or token.
    let current = true;
    fetchChatConversations(GATEWAY_HTTP, accessToken, SERVER_HISTORY_LIMIT, DESKTOP_SURFACE)
      .then((page) => {
        if (!current) return;
        const records = toConversationRecords(page.conversations, Date.now());
        useSessionStore.getState().mergeRemoteConversations(records);
      })
      .catch((error: unknown) => {
        console.warn("server conversation history load failed", error);
      });
    return () => {
      current = false;
    };
  }, [accessToken, status, hydrated]);
}
