import { useEffect } from "react";
import { runStartupOnce, type StartupAuth } from "./app/startup";
import { startupAuth } from "./app/startup-auth";
// Agent messages fill the agent store the agent panel draws.
import "./gateway/agents/places";
// The gateway's approval messages fill the approval store the approval card draws.
import "./gateway/approval-messages";
import { AppShell } from "./components/frame/AppShell";
import { SignInScreen } from "./components/LoginScreen/SignInScreen";
import { VerifyEmailScreen } from "./components/VerifyEmailScreen/VerifyEmailScreen";
import { CenteredLine } from "./components/ViewPlace";
import { WorkspaceGate } from "./components/WorkspaceGate/WorkspaceGate";
import { GATEWAY_HTTP } from "./config/build-constants";
// Estimates, savings and spend-cap states fill the conductor store.
import "./gateway/conductor-messages";
// The gateway's replies to key requests settle them before the main routing.
import "./gateway/byok-requests";
// File checkpoint replies and the gateway's TODO lists and fixes fill their stores.
import "./gateway/checkpoint-messages";
import "./gateway/todo-messages";
// The agent's streamed replies, conversation messages and tool reports fill the chat timeline.
import "./gateway/chat/places";
// The gateway's MCP requests start, call and stop the core's MCP servers.
import "./gateway/mcp-runtime";
// Plan and cascade messages move the plan and flow cards; snapshots restore them on reconnect.
import "./gateway/plans/places";
import { useByokHydration } from "./hooks/use-byok-hydration";
import { useProviderModel } from "./hooks/use-provider-model";
import { initializeAppBadgeFocusTracking } from "./lib/app-badge";
// The gateway's file-list and file-read requests are answered from the open workspace.
import "./gateway/workspace/file-request-places";
// The gateway's tool requests run through the desktop's checks and the core's tool runner.
import "./gateway/tools/tool-places";
// The context pick rides on every turn; the gateway's context reports fill the ring.
import "./stores/context-store";
import "./stores/context-usage-store";
import { useAuthStore } from "./stores/auth-store";
import { useSessionStore } from "./stores/session-store";
import { MainViewContent } from "./views/MainViewContent";
import { useWs } from "./gateway/use-ws";

function useBadgeFocusTracking(): void {
  useEffect(() => {
    let stop: (() => void) | undefined;
    let removed = false;
    void initializeAppBadgeFocusTracking().then((stopTracking) => {
      // Removed before the tracking was ready: stop it as soon as it exists.
      if (removed) stopTracking();
      else stop = stopTracking;
    });
    return () => {
      removed = true;
      stop?.();
    };
  }, []);
}

/**
 * The main window's root: settles sign-in and the session store, then picks the screen. `auth`
 * replaces the start-up's sign-in operations (test pages whose user is signed in already).
 */
export function App({ auth = startupAuth }: { auth?: StartupAuth | null }) {
  useBadgeFocusTracking();
  useEffect(() => {
    void runStartupOnce(auth);
  }, [auth]);
  const status = useAuthStore((state) => state.status);
  const emailVerified = useAuthStore((state) => state.user?.emailVerified);
  const hydrated = useSessionStore((state) => state.hydrated);
  const hasWorkspace = useSessionStore((state) => state.workspace !== null);
  // Mounted once for the window's life: the gateway session follows sign-in and workspace.
  useWs();
  useByokHydration(GATEWAY_HTTP);
  useProviderModel(GATEWAY_HTTP);

  if (status !== "signed_in") return <SignInScreen />;
  // The frame follows the auth store: a verified user leaves this screen by itself.
  if (emailVerified === false) return <VerifyEmailScreen onVerified={() => undefined} />;
  return (
    <AppShell>
      {!hydrated ? (
        <CenteredLine text="Loading workspace settings..." />
      ) : hasWorkspace ? (
        <MainViewContent />
      ) : (
        <WorkspaceGate />
      )}
    </AppShell>
  );
}
