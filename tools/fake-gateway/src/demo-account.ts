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

/** The access token the account routes accept besides the ones the auth routes issue. */
export const DEMO_ACCESS_TOKEN = "demo-access-token";
