// The e-mail verification calls of a new account, which go to the gateway directly also
// inside the desktop shell.
import { GATEWAY_HTTP } from "../config/build-constants";
import { resendEmailVerification, verifyEmailCode } from "../lib/api/api-client";
import { useAuthStore } from "../stores/auth-store";
import { rehydrate } from "./auth-session";

/** Sends the code; on success marks the user verified and reloads the account record. */
export async function submitVerificationCode(code: string): Promise<void> {
  const { accessToken, user } = useAuthStore.getState();
  await verifyEmailCode(GATEWAY_HTTP, accessToken, code);
  if (accessToken !== null && user !== null) {
    useAuthStore.getState().setSession({ accessToken, user: { ...user, emailVerified: true } });
  }
  await rehydrate();
}

export async function resendVerificationCode(): Promise<void> {
  await resendEmailVerification(GATEWAY_HTTP, useAuthStore.getState().accessToken);
}
