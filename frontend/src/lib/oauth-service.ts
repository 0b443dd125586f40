// Provider sign-in (GitHub, Google) through the system browser: the gateway runs the exchange
// with the provider and sends the browser back to a "quorvantel:" link carrying the state this
// app made and a polling token, which the core trades for a session.
import { completeOAuth, isDesktopShell, type LoginResponse } from "./api/api-client";
import { deepLink } from "./native";
import { browserRoundTrip, parseAppLink, withCause } from "./oauth/browser-round-trip";
import {
  createOAuthState,
  forgetOAuthState,
  isKnownOAuthState,
  OAUTH_TIMEOUT_MS,
  rememberOAuthState,
} from "./oauth/oauth-state";

export type OAuthProvider = "github" | "google";

export type OAuthErrorCode =
  | "OAUTH_PROVIDER_INVALID"
  | "OAUTH_NOT_SUPPORTED"
  | "OAUTH_TIMEOUT"
  | "BROWSER_OPEN_FAILED"
  | "OAUTH_PROVIDER_MISMATCH";

export class OAuthError extends Error {
  readonly code: OAuthErrorCode | undefined;

  constructor(message: string, code?: OAuthErrorCode) {
    super(message);
    this.name = "OAuthError";
    this.code = code;
  }
}

export type DesktopLoginResponse = LoginResponse;

export interface ProviderCallback {
  state: string;
  provider: string;
  pollingToken: string;
}

/** The callback a URL carries: scheme "quorvantel:" and non-empty state, provider and token. */
export function parseProviderCallback(text: string): ProviderCallback | undefined {
  const url = parseAppLink(text);
  if (url === undefined) return undefined;
  const state = url.searchParams.get("state") ?? "";
  const provider = url.searchParams.get("provider") ?? "";
  const pollingToken = url.searchParams.get("pollingToken") ?? "";
  if (state === "" || provider === "" || pollingToken === "") return undefined;
  return { state, provider, pollingToken };
}

/** The gateway's sign-in address for a provider and state. */
export function oauthSignInUrl(gatewayUrl: string, provider: string, state: string): string {
  const query = new URLSearchParams({ source: "desktop", state });
  return `${gatewayUrl.replace(/\/$/, "")}/api/auth/${provider}?${query.toString()}`;
}

function completeCallback(
  gatewayUrl: string,
  callback: ProviderCallback,
): Promise<DesktopLoginResponse> {
  if (callback.provider !== "github" && callback.provider !== "google") {
    return Promise.reject(
      new OAuthError(`Unsupported OAuth provider: ${callback.provider}`, "OAUTH_PROVIDER_INVALID"),
    );
  }
  return completeOAuth(gatewayUrl, callback);
}

/** Signs in with a provider through the system browser; answers the completed session. */
export async function startOAuthFlow(
  gatewayUrl: string,
  provider: OAuthProvider,
): Promise<DesktopLoginResponse> {
  if (!isDesktopShell()) {
    throw new OAuthError(
      "OAuth sign-in is only available in the desktop app",
      "OAUTH_NOT_SUPPORTED",
    );
  }
  const state = createOAuthState();
  await rememberOAuthState(state).catch((error: unknown) => {
    console.warn("could not remember the sign-in state", error);
  });
  try {
    const callback = await browserRoundTrip({
      url: oauthSignInUrl(gatewayUrl, provider, state),
      match: (url) => {
        const found = parseProviderCallback(url);
        return found?.state === state ? found : undefined;
      },
      timeoutMs: OAUTH_TIMEOUT_MS,
      timeoutError: () => new OAuthError("OAuth timed out. Please try again.", "OAUTH_TIMEOUT"),
      listenerError: (cause) =>
        new OAuthError(withCause("Could not register OAuth listener", cause)),
      openError: (cause) =>
        new OAuthError(
          withCause("Could not open the browser", cause, "Could not open the browser for sign-in"),
          "BROWSER_OPEN_FAILED",
        ),
    });
    if (callback.provider !== provider) {
      throw new OAuthError(
        `OAuth provider mismatch: expected ${provider}, got ${callback.provider}`,
        "OAUTH_PROVIDER_MISMATCH",
      );
    }
    return await completeCallback(gatewayUrl, callback);
  } finally {
    // A state that cannot be forgotten expires by itself.
    void forgetOAuthState(state).catch(() => undefined);
  }
}

/**
 * Completes a callback URL that this app's earlier run started (its state was remembered);
 * null when the URL is not a callback or its state is unknown.
 */
export async function completeOAuthFlowFromDeepLink(
  gatewayUrl: string,
  url: string,
): Promise<DesktopLoginResponse | null> {
  const callback = parseProviderCallback(url);
  if (callback === undefined) return null;
  if (!(await isKnownOAuthState(callback.state))) {
    console.warn("ignored a sign-in callback whose state this app did not start");
    return null;
  }
  try {
    return await completeCallback(gatewayUrl, callback);
  } finally {
    // As above.
    void forgetOAuthState(callback.state).catch(() => undefined);
  }
}

/** Completes the first sign-in callback among the URLs the app was launched with. */
export async function completeOAuthFlowFromCurrentDeepLink(
  gatewayUrl: string,
): Promise<DesktopLoginResponse | null> {
  if (!isDesktopShell()) return null;
  const urls = await deepLink.getCurrent();
  for (const url of urls ?? []) {
    const session = await completeOAuthFlowFromDeepLink(gatewayUrl, url);
    if (session !== null) return session;
  }
  return null;
}
