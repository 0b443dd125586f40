// The main window's start-up sequence, run once per page life: bind the stores to the auth
// store, settle authentication (a launch callback, else the silent restore), then load the
// session store, so the session store is read before the gateway connects. The gateway's wiring
// table is installed before anything can connect.
import { gatewayWiring, installGatewayWiring, type GatewayWiring } from "../gateway/wiring";
import { useSessionStore, bindSessionStoreToAuth } from "../stores/session-store";
import { bindDesktopRuntimeToAuth } from "../stores/runtime-reset";

/** The sign-in operations the start-up needs. */
export interface StartupAuth {
  /** True when a provider sign-in callback that launched the app was completed. */
  completePendingOAuthCallback(): Promise<boolean>;
  /** Restores the session silently; always resolves, signed in or signed out. */
  rehydrate(): Promise<void>;
}

let started = false;
let wired = false;

/**
 * Installs the gateway's wiring table once per page; later calls do nothing (a test page may
 * install its own variant of the table before the app's root renders).
 */
export function wireGatewayOnce(wiring: GatewayWiring = gatewayWiring()): void {
  if (wired) return;
  wired = true;
  installGatewayWiring(wiring);
}

async function settleAuthentication(auth: StartupAuth): Promise<void> {
  let handled = false;
  try {
    handled = await auth.completePendingOAuthCallback();
  } catch (error) {
    console.warn("completing the sign-in callback failed", error);
  }
  if (!handled) await auth.rehydrate();
}

/**
 * Runs the start-up once per page (later calls, such as strict mode's second effect, do
 * nothing). Without sign-in operations the page stays as the auth store says.
 */
export async function runStartupOnce(auth: StartupAuth | null): Promise<void> {
  if (started) return;
  started = true;
  bindSessionStoreToAuth();
  bindDesktopRuntimeToAuth();
  try {
    if (auth !== null) await settleAuthentication(auth);
  } finally {
    await useSessionStore.getState().hydrate();
  }
}
