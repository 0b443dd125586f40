// The page's way to the gateway's auth REST API: inside the desktop shell through the core's
// commands (which keep the refresh token in the keychain), in a plain browser with the page's
// own requests.
import { isDesktopShell } from "../native";
import type { AccountUser as User } from "@quorvantel/shared";
import { ApiError, callNative, envelopeError } from "./api-error";
import { runSerializedAuthOperation } from "./auth-queue";
import * as native from "./native-commands";
import { pageCall, pageRequest } from "./page-request";

export { ApiError } from "./api-error";
export { runSerializedAuthOperation } from "./auth-queue";
export { isDesktopShell };

export type LoginResponse = native.NativeSession;
export type RefreshResponse = native.NativeTokens;

export type SignUpRecord = native.RegisterArgs;

function serializedNative<T>(call: () => Promise<T>): Promise<T> {
  return runSerializedAuthOperation(() => callNative(call));
}

export function login(url: string, email: string, password: string): Promise<LoginResponse> {
  if (isDesktopShell()) return serializedNative(() => native.authLogin(url, email, password));
  return pageCall<LoginResponse>(url, "/api/auth/login", {
    method: "POST",
    body: { email, password },
  });
}

/** The registration source the gateway records: the platform this page runs on. */
function registrationSource(): string {
  return /win/i.test(navigator.platform) ? "desktop-windows" : "desktop-macos";
}

/** Registers and then signs in, answering the sign-in's session. */
export async function register(url: string, record: SignUpRecord): Promise<LoginResponse> {
  const { language, ...rest } = record;
  const withLanguage = language ? { ...rest, language } : rest;
  if (isDesktopShell()) return serializedNative(() => native.authRegister(url, withLanguage));
  await pageCall(url, "/api/auth/register", {
    method: "POST",
    body: { ...withLanguage, source: registrationSource() },
  });
  return login(url, record.email, record.password);
}

/** Always a page request, also inside the shell. */
export async function verifyEmailCode(
  url: string,
  token: string | null,
  code: string,
): Promise<boolean> {
  const data = await pageCall<{ verified?: boolean } | null>(url, "/api/auth/verify-email", {
    method: "POST",
    token,
    body: { code },
  });
  return data?.verified === true;
}

/** Always a page request, also inside the shell. */
export async function resendEmailVerification(url: string, token: string | null): Promise<boolean> {
  const data = await pageCall<{ resent?: boolean } | null>(url, "/api/auth/verify-email/resend", {
    method: "POST",
    token,
    body: {},
  });
  return data?.resent === true;
}

export async function requestPasswordReset(url: string, email: string): Promise<void> {
  if (isDesktopShell()) {
    await callNative(() => native.authForgotPassword(url, email));
    return;
  }
  await pageCall(url, "/api/auth/forgot-password", { method: "POST", body: { email } });
}

/** Inside the shell the keychain's token is used and the argument ignored. */
export function refreshTokens(url: string, refreshToken?: string | null): Promise<RefreshResponse> {
  if (isDesktopShell()) return serializedNative(() => native.authRefresh(url));
  if (!refreshToken) return Promise.reject(new ApiError(0, "Missing refresh token"));
  return pageCall<RefreshResponse>(url, "/api/auth/refresh", {
    method: "POST",
    body: { refreshToken },
  });
}

export function me(url: string, token: string): Promise<User> {
  if (isDesktopShell()) return callNative(() => native.authMe(url, token));
  return pageCall<User>(url, "/api/auth/me", { token });
}

export async function logout(url: string, token: string | null): Promise<void> {
  if (isDesktopShell()) {
    await serializedNative(() => native.authLogout(url, token));
    return;
  }
  if (!token) return;
  const answer = await pageRequest(url, "/api/auth/logout", { method: "POST", token, body: "{}" });
  if (!answer.ok) throw envelopeError(answer.status, answer.body);
}

/** Completes a provider sign-in callback: the core checks it with the gateway. */
export function completeOAuth(
  url: string,
  callback: { state: string; provider: string; pollingToken: string },
): Promise<LoginResponse> {
  return serializedNative(() => native.authOauthComplete(url, callback));
}
