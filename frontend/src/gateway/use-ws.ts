// The page's gateway session hook, mounted once by the root component for the window's life:
// connects once signed in and the session store is loaded, reconnects with the resume data when
// the core reports "reconnecting", and tells the gateway which conversation is shown.
import { useEffect, useRef, useState } from "react";
import { resetAuthScopedDesktopState } from "../stores/runtime-reset";
import { useAuthStore } from "../stores/auth-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { announceActiveConversation, forgetActiveConversation } from "./active-conversation";
import { failureText } from "../lib/failure-text";
import { startConnectRun } from "./connect-run";
import { resetWsResumeState } from "./resume-state";
import { workspaceIdOf } from "./workspace-identity";
import { wsDisconnect, wsSend } from "./ws-commands";

interface HookFlags {
  /** A connect run is active. */
  connected: boolean;
  /** The hand-off of the current "reconnecting" episode has started. */
  reconnecting: boolean;
}

export function useWs(): { send: typeof wsSend } {
  const authStatus = useAuthStore((state) => state.status);
  const accessToken = useAuthStore((state) => state.accessToken);
  const hydrated = useSessionStore((state) => state.hydrated);
  const workspace = useSessionStore((state) => state.workspace);
  const runtimeSessionId = useSessionStore((state) => state.runtimeSessionId);
  const conversationId = useSessionStore((state) => state.conversationId);
  const status = useConnectionStore((state) => state.status);
  const flags = useRef<HookFlags>({ connected: false, reconnecting: false });
  const [reconnectNonce, setReconnectNonce] = useState(0);
  const signedIn = authStatus === "signed_in" && accessToken !== null && accessToken !== "";
  const workspacePath = workspace?.path ?? null;

  useEffect(() => {
    const current = flags.current;
    if (!signedIn) {
      Object.assign(current, { connected: false, reconnecting: false });
      forgetActiveConversation();
      resetAuthScopedDesktopState();
      resetWsResumeState();
      useSessionStore.getState().clearRuntimeState();
      return;
    }
    if (!hydrated) {
      Object.assign(current, { connected: false, reconnecting: false });
      forgetActiveConversation();
      return;
    }
    if (current.connected) return;
    current.connected = true;
    const teardown = startConnectRun(
      { accessToken, workspace: useSessionStore.getState().workspace },
      { clearConnected: () => (current.connected = false) },
    );
    return () => {
      current.connected = false;
      teardown({ handOff: current.reconnecting });
    };
    // The workspace is read when the run starts; only a change of its path reconnects.
  }, [signedIn, accessToken, hydrated, workspacePath, reconnectNonce]);

  useEffect(() => {
    if (!signedIn || runtimeSessionId === null || conversationId === null) {
      forgetActiveConversation();
      return;
    }
    announceActiveConversation(conversationId, runtimeSessionId, workspaceIdOf(workspace)).catch(
      (error: unknown) => {
        useConnectionStore
          .getState()
          .setError(failureText(error, "Could not sync the active desktop conversation."));
      },
    );
  }, [signedIn, accessToken, runtimeSessionId, conversationId, workspace]);

  useEffect(() => {
    const current = flags.current;
    if (!signedIn || status !== "reconnecting") {
      current.reconnecting = false;
      return;
    }
    // One hand-off per episode: the new run's "connecting" ends it.
    if (current.reconnecting) return;
    current.reconnecting = true;
    current.connected = false;
    useSessionStore.getState().setRuntimeSessionId(null);
    // Reconnects whether or not the old client was still there to stop.
    void wsDisconnect()
      .catch(() => undefined)
      .finally(() => setReconnectNonce((nonce) => nonce + 1));
  }, [signedIn, accessToken, status]);

  return { send: wsSend };
}
