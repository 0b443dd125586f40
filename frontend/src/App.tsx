import { useEffect } from "react";
import { runStartupOnce, wireGatewayOnce, type StartupAuth } from "./app/startup";
import { startupAuth } from "./app/startup-auth";
import { AppShell } from "./components/frame/AppShell";
import { SignInScreen } from "./components/LoginScreen/SignInScreen";
import { VerifyEmailScreen } from "./components/VerifyEmailScreen/VerifyEmailScreen";
import { CenteredLine } from "./components/ViewPlace";
import { WorkspaceGate } from "./components/WorkspaceGate/WorkspaceGate";
import { GATEWAY_HTTP } from "./config/build-constants";
import { useByokHydration } from "./hooks/use-byok-hydration";
import { useProviderModel } from "./hooks/use-provider-model";
import { initializeAppBadgeFocusTracking } from "./lib/app-badge";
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
  // Before any effect below can connect the gateway session.
  wireGatewayOnce();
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
