// The link and error alert the chat view shows, from the connection and session stores.
import { useShallow } from "zustand/react/shallow";
import { deriveLink, type LinkState } from "../../lib/agent-state";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";

export interface ChatLink {
  link: LinkState;
  /** The error competing for the user's attention: the last error while the link is down. */
  errorMessage: string | null;
}

export function useChatLink(): ChatLink {
  const { status, runtimeState, lastError } = useConnectionStore(
    useShallow((state) => ({
      status: state.status,
      runtimeState: state.runtimeState,
      lastError: state.lastError,
    })),
  );
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  return {
    link: deriveLink({ status, runtimeState, runtimeSessionId }),
    errorMessage: lastError !== null && status !== "connected" ? lastError : null,
  };
}
