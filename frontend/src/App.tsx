import { useEffect } from "react";
import { runStartupOnce } from "./app/startup";
import { startupAuth } from "./app/startup-auth";
import { AppShell } from "./components/frame/AppShell";
import { CenteredLine, ViewPlace } from "./components/ViewPlace";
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

/** The main window's root: settles sign-in and the session store, then picks the screen. */
export function App() {
  useBadgeFocusTracking();
  useEffect(() => {
    void runStartupOnce(startupAuth);
  }, []);
  const status = useAuthStore((state) => state.status);
  const emailVerified = useAuthStore((state) => state.user?.emailVerified);
  const hydrated = useSessionStore((state) => state.hydrated);
  const hasWorkspace = useSessionStore((state) => state.workspace !== null);
  // Mounted once for the window's life: the gateway session follows sign-in and workspace.
  useWs();

  if (status !== "signed_in") return <ViewPlace view="sign-in" label="Sign in" />;
  if (emailVerified === false) return <ViewPlace view="verify-email" label="Verify your e-mail" />;
  return (
    <AppShell>
      {!hydrated ? (
        <CenteredLine text="Loading workspace settings..." />
      ) : hasWorkspace ? (
        <MainViewContent />
      ) : (
        <ViewPlace view="workspace-gate" label="Open a workspace" />
      )}
    </AppShell>
  );
}
