/**
 * The one account the fake gateway knows from the start: `./scripts/run` prints its e-mail and
 * password, the auth routes sign it in, and the account routes answer for it.
 */
export const DEMO_ACCOUNT = {
  email: "demo@quorvantel.test",
  password: "demo-password",
  user: {
    id: "user-demo",
    email: "demo@quorvantel.test",
    name: "Demo User",
    role: "user",
    plan: "Pro",
    planCode: "pro",
    language: "en",
    emailVerified: true,
  },
} as const;

/**
 * A second account known from the start, with settings of its own: signing in as it after the
 * demo account shows what one user's state leaves behind for the next.
 */
export const SECOND_DEMO_ACCOUNT = {
  email: "second@quorvantel.test",
  password: "second-password",
  user: {
    id: "user-second",
    email: "second@quorvantel.test",
    name: "Second User",
    role: "user",
    plan: "Free",
    planCode: "free",
    language: "en",
    emailVerified: true,
  },
} as const;

/** The access token the account routes accept besides the ones the auth routes issue. */
export const DEMO_ACCESS_TOKEN = "demo-access-token";
