// The auth store's state together with the session's operations, for the screens.
import * as session from "../gateway/auth-session";
import { useAuthStore } from "../stores/auth-store";

const operations = {
  signIn: session.signIn,
  signUp: session.signUp,
  signInWithOAuth: session.signInWithOAuth,
  completePendingOAuthCallback: session.completePendingOAuthCallback,
  requestPasswordReset: session.requestPasswordReset,
  signOut: session.signOut,
  rehydrate: session.rehydrate,
};

export function useAuth() {
  const status = useAuthStore((state) => state.status);
  const accessToken = useAuthStore((state) => state.accessToken);
  const user = useAuthStore((state) => state.user);
  return { status, accessToken, user, ...operations };
}
