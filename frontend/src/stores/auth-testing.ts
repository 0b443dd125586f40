// Accounts for tests: a free-plan user and its sign-in.
import { useAuthStore, type User } from "./auth-store";

/** A free-plan user whose e-mail ("<id>@x") and name follow its id. */
export function testUser(id: string, fields: Partial<User> = {}): User {
  return {
    id,
    email: `${id}@x`,
    name: id,
    role: "user",
    plan: "free",
    planCode: "free",
    ...fields,
  };
}

/** Leaves the auth store as a finished sign-in of the test user `id` would. */
export function signInTestUser(id: string, token = "t"): void {
  useAuthStore.getState().setSession({ accessToken: token, user: testUser(id) });
}
