/** A signed-in account as the gateway answers it: the login's `user` and `/api/auth/me`. */
export interface AccountUser {
  id: string;
  email: string;
  name: string;
  role: string;
  plan: string;
  planCode: string;
  /** The account's interface language (BCP 47). */
  language?: string;
  /** A missing value counts as verified. */
  emailVerified?: boolean;
}
