// A hello must not carry an access token that expires while the socket opens: a token with a
// minute or less left is refreshed first, for this hello only.
import { GATEWAY_HTTP } from "../config/build-constants";
import { refreshTokens } from "../lib/api/api-client";
import { isDesktopShell } from "../lib/native";
import { loadRefreshToken, saveRefreshToken } from "../lib/token-store";

/** Seconds before expiry at which a token is refreshed before connecting. */
export const WS_REFRESH_WINDOW_SECONDS = 60;

/** The outcome of a silent refresh, as far as the connection reads it. */
export interface RefreshedTokens {
  accessToken?: string;
  refreshToken?: string | null;
}

/** Runs the silent refresh, or answers null when it cannot run (nothing to refresh with). */
export type WsTokenRefresher = () => Promise<RefreshedTokens | null>;

function decodeBase64Url(segment: string): string {
  const base64 = segment.replace(/-/g, "+").replace(/_/g, "/");
  const padded = base64.padEnd(Math.ceil(base64.length / 4) * 4, "=");
  const bytes = Uint8Array.from(atob(padded), (char) => char.charCodeAt(0));
  return new TextDecoder().decode(bytes);
}

/** The token's `exp` claim, or null when the token is no JWT with a numeric expiry. */
function expiryOf(token: string): number | null {
  const payload = token.split(".")[1];
  if (payload === undefined) return null;
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(payload));
    const exp =
      typeof claims === "object" && claims !== null ? (claims as { exp?: unknown }).exp : undefined;
    return typeof exp === "number" && Number.isFinite(exp) ? exp : null;
  } catch {
    // Not a readable token: its expiry is unknown.
    return null;
  }
}

/** True when the token expires within the refresh window (at most 60 s left, in whole seconds). */
export function shouldRefreshAccessTokenForWs(token: string, nowMs: number = Date.now()): boolean {
  const exp = expiryOf(token);
  return exp !== null && exp - Math.floor(nowMs / 1000) <= WS_REFRESH_WINDOW_SECONDS;
}

/**
 * The token to present in the hello: a fresh one when the current one is about to expire and a
 * refresh succeeds, else the current one (the gateway then refuses it with auth.error if it must).
 */
export async function refreshAccessTokenForWs(
  token: string,
  refresh: WsTokenRefresher | null,
  nowMs: number = Date.now(),
): Promise<string> {
  if (refresh === null || !shouldRefreshAccessTokenForWs(token, nowMs)) return token;
  try {
    const fresh = await refresh();
    return typeof fresh?.accessToken === "string" && fresh.accessToken !== ""
      ? fresh.accessToken
      : token;
  } catch (error) {
    console.warn("[gateway] refreshing the token before connecting failed", error);
    return token;
  }
}

/**
 * The silent refresh: the core's refresh (through the serialized auth queue) inside the desktop
 * shell; in a plain browser the in-memory refresh token, none meaning no refresh.
 */
export const silentRefreshForWs: WsTokenRefresher = async () => {
  if (isDesktopShell()) return refreshTokens(GATEWAY_HTTP);
  const refreshToken = loadRefreshToken();
  if (refreshToken === null) return null;
  const fresh = await refreshTokens(GATEWAY_HTTP, refreshToken);
  if (typeof fresh.refreshToken === "string" && fresh.refreshToken !== "") {
    saveRefreshToken(fresh.refreshToken);
  }
  return fresh;
};

let refresher: WsTokenRefresher | null = silentRefreshForWs;

/** Replaces the silent refresh (tests). */
export function setWsTokenRefresher(next: WsTokenRefresher | null): void {
  refresher = next;
}

export function wsTokenRefresher(): WsTokenRefresher | null {
  return refresher;
}
