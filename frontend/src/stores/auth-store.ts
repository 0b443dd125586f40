// Who is signed in: the session status, the access token (memory only, never persisted) and
// the user record. The sign-in operations fill it; the frame and the stores follow it.
import type { AccountUser } from "@quorvantel/shared";
import { create } from "zustand";

export type AuthStatus = "signed_out" | "signing_in" | "signed_in";

/** The signed-in account, as the gateway answers it. */
export type User = AccountUser;

interface AuthState {
  status: AuthStatus;
  accessToken: string | null;
  user: User | null;
  setStatus: (status: AuthStatus) => void;
  /** Signed in with this token and user; a refresh token given here is ignored. */
  setSession: (session: { accessToken: string; refreshToken?: string; user: User }) => void;
  clearSession: () => void;
  reset: () => void;
}

const INITIAL = { status: "signed_out", accessToken: null, user: null } as const;

export const useAuthStore = create<AuthState>()((set) => ({
  ...INITIAL,
  setStatus: (status) => set({ status }),
  setSession: ({ accessToken, user }) => set({ status: "signed_in", accessToken, user }),
  clearSession: () => set(INITIAL),
  reset: () => set(INITIAL),
}));

function userIdOf(user: { id?: unknown } | null): string | null {
  return typeof user?.id === "string" ? user.id : null;
}

/** Calls changed after every change of the signed-in user's id: a sign-in, a sign-out, a switch. */
export function onUserIdChange(changed: () => void): void {
  let current = userIdOf(useAuthStore.getState().user);
  useAuthStore.subscribe((state) => {
    const next = userIdOf(state.user);
    if (next === current) return;
    current = next;
    changed();
  });
}

/** The scope of per-user persisted keys: the user's id, or "__anon" without one. */
export function currentUserScope(): string {
  const id = useAuthStore.getState().user?.id;
  return typeof id === "string" && id !== "" ? id : "__anon";
}
