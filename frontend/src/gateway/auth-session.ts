// The signed-in session's operations: sign-in, sign-up, provider sign-in, the launch callback,
// the silent restore at start, password reset and sign-out. Each change of who is signed in
// raises one epoch, so a slower, older operation never overwrites a newer one's result.
import { GATEWAY_HTTP } from "../config/build-constants";
import { activateLocaleForUser } from "../i18n/locale";
import * as api from "../lib/api/api-client";
import type { LoginResponse, SignUpRecord } from "../lib/api/api-client";
import {
  completeOAuthFlowFromCurrentDeepLink,
  startOAuthFlow,
  type OAuthProvider,
} from "../lib/oauth-service";
import {
  clearLegacyDesktopTokenArtifacts,
  clearRefreshToken,
  loadRefreshToken,
  saveRefreshToken,
} from "../lib/token-store";
import { useAuthStore } from "../stores/auth-store";

let epoch = 0;

function logFailure(what: string, error: unknown): void {
  console.warn(`failed to ${what}`, error);
}

async function takeSession(session: LoginResponse): Promise<void> {
  if (api.isDesktopShell()) {
    await clearLegacyDesktopTokenArtifacts();
  } else {
    if (!session.refreshToken) throw new Error("gateway did not return a refresh token");
    saveRefreshToken(session.refreshToken);
  }
  useAuthStore.getState().setSession({ accessToken: session.accessToken, user: session.user });
  await activateLocaleForUser(session.user.language);
}

/** Raises the epoch, shows "signing in", and takes the session the operation answers. */
async function signInWith(operation: () => Promise<LoginResponse>): Promise<void> {
  epoch += 1;
  useAuthStore.getState().setStatus("signing_in");
  try {
    await takeSession(await operation());
  } catch (error) {
    useAuthStore.getState().clearSession();
    throw error;
  }
}

export function signIn({ email, password }: { email: string; password: string }): Promise<void> {
  return signInWith(() => api.login(GATEWAY_HTTP, email, password));
}

export function signUp(record: SignUpRecord): Promise<void> {
  return signInWith(() => api.register(GATEWAY_HTTP, record));
}

export function signInWithOAuth(provider: OAuthProvider): Promise<void> {
  return signInWith(() => startOAuthFlow(GATEWAY_HTTP, provider));
}

/** Completes a provider sign-in callback the app was launched with; false when there is none. */
export async function completePendingOAuthCallback(): Promise<boolean> {
  if (!api.isDesktopShell()) return false;
  const session = await completeOAuthFlowFromCurrentDeepLink(GATEWAY_HTTP);
  if (session === null) return false;
  epoch += 1;
  useAuthStore.getState().setStatus("signing_in");
  await takeSession(session);
  return true;
}

export function requestPasswordReset(email: string): Promise<void> {
  return api.requestPasswordReset(GATEWAY_HTTP, email);
}

async function forgetInvalidSession(): Promise<void> {
  try {
    if (api.isDesktopShell()) {
      await api.logout(GATEWAY_HTTP, null);
      await clearLegacyDesktopTokenArtifacts();
    } else {
      clearRefreshToken();
    }
  } catch (error) {
    logFailure("clear invalid persisted auth state", error);
  }
}

/** The refreshed tokens, or null when this page holds nothing to restore. */
async function refreshStoredSession(): Promise<api.RefreshResponse | null> {
  if (api.isDesktopShell()) return api.refreshTokens(GATEWAY_HTTP);
  const stored = loadRefreshToken();
  if (stored === null) return null;
  const tokens = await api.refreshTokens(GATEWAY_HTTP, stored);
  if (!tokens.refreshToken) throw new Error("gateway did not rotate a refresh token");
  saveRefreshToken(tokens.refreshToken);
  return tokens;
}

/** Restores the stored session silently; ends signed in or signed out, never with a message. */
export async function rehydrate(): Promise<void> {
  const started = epoch;
  if (api.isDesktopShell()) {
    await clearLegacyDesktopTokenArtifacts().catch((error: unknown) =>
      logFailure("clear legacy desktop auth artifacts", error),
    );
  }
  try {
    const tokens = await refreshStoredSession();
    if (tokens === null) {
      if (epoch === started) useAuthStore.getState().setStatus("signed_out");
      return;
    }
    const user = await api.me(GATEWAY_HTTP, tokens.accessToken);
    if (epoch !== started) return;
    useAuthStore.getState().setSession({ accessToken: tokens.accessToken, user });
    await activateLocaleForUser(user.language);
  } catch {
    if (epoch !== started) return;
    await forgetInvalidSession();
    useAuthStore.getState().clearSession();
  }
}

/** Signs out here at once; the gateway hears of it afterwards, and its failure is only logged. */
export async function signOut(): Promise<void> {
  epoch += 1;
  const token = useAuthStore.getState().accessToken;
  useAuthStore.getState().clearSession();
  try {
    await api.logout(GATEWAY_HTTP, token);
  } catch (error) {
    console.warn("desktop logout request failed; local session was still cleared", error);
  }
  try {
    if (api.isDesktopShell()) await clearLegacyDesktopTokenArtifacts();
    else clearRefreshToken();
  } catch (error) {
    logFailure("remove persisted auth artifacts", error);
  }
}
