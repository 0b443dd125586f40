import { randomBytes } from "node:crypto";
import type { AccountUser } from "@quorvantel/shared";
import { DEMO_ACCESS_TOKEN, DEMO_ACCOUNT, SECOND_DEMO_ACCOUNT } from "./demo-account.js";

export type { AccountUser };

/** An issued pair of tokens; refreshing replaces both. */
export interface IssuedSession {
  accessToken: string;
  refreshToken: string;
  email: string;
}

interface Account {
  password: string;
  user: AccountUser;
}

const token = (kind: string) => `${kind}-${randomBytes(12).toString("hex")}`;

/**
 * The fake gateway's accounts and sessions, kept for its lifetime: the two demo accounts from
 * the start, accounts registered since, and the tokens issued to them. Refreshing rotates both
 * tokens (the old refresh token stops working); signing out revokes the session.
 */
export class AuthBook {
  readonly #accounts = new Map<string, Account>();
  readonly #byAccess = new Map<string, IssuedSession>();
  readonly #byRefresh = new Map<string, IssuedSession>();
  readonly #standingAccessToken: string;

  /** `standingAccessToken` stays valid whatever happens: the account routes' own tests use it. */
  constructor(standingAccessToken: string = DEMO_ACCESS_TOKEN) {
    this.#standingAccessToken = standingAccessToken;
    for (const account of [DEMO_ACCOUNT, SECOND_DEMO_ACCOUNT]) {
      this.#accounts.set(account.email, { password: account.password, user: { ...account.user } });
    }
  }

  hasAccount(email: string): boolean {
    return this.#accounts.has(normalEmail(email));
  }

  addAccount(email: string, password: string, user: Omit<AccountUser, "id" | "email">): void {
    const key = normalEmail(email);
    this.#accounts.set(key, {
      password,
      user: { id: `user-${String(this.#accounts.size + 1)}`, email: key, ...user },
    });
  }

  /** The user of the account whose password matches, else undefined. */
  checkPassword(email: string, password: string): AccountUser | undefined {
    const account = this.#accounts.get(normalEmail(email));
    return account?.password === password ? account.user : undefined;
  }

  userOf(email: string): AccountUser | undefined {
    return this.#accounts.get(normalEmail(email))?.user;
  }

  demoUser(): AccountUser {
    const account = this.#accounts.get(DEMO_ACCOUNT.email);
    if (account === undefined) throw new Error("the demo account is always known");
    return account.user;
  }

  markVerified(email: string): void {
    const account = this.#accounts.get(normalEmail(email));
    if (account !== undefined) account.user.emailVerified = true;
  }

  issue(email: string): IssuedSession {
    const session = { accessToken: token("access"), refreshToken: token("refresh"), email };
    this.#byAccess.set(session.accessToken, session);
    this.#byRefresh.set(session.refreshToken, session);
    return session;
  }

  /** A fresh pair for a live refresh token, which stops working; undefined for any other. */
  rotate(refreshToken: string): IssuedSession | undefined {
    const session = this.#byRefresh.get(refreshToken);
    if (session === undefined) return undefined;
    this.#revoke(session);
    return this.issue(session.email);
  }

  /** The e-mail of the account an access token signs in, else undefined. */
  accountOfAccess(accessToken: string): string | undefined {
    if (accessToken === this.#standingAccessToken) return DEMO_ACCOUNT.email;
    return this.#byAccess.get(accessToken)?.email;
  }

  /** Ends the session of an access token; false when it names none. */
  signOut(accessToken: string): boolean {
    const session = this.#byAccess.get(accessToken);
    if (session === undefined) return accessToken === this.#standingAccessToken;
    this.#revoke(session);
    return true;
  }

  #revoke(session: IssuedSession): void {
    this.#byAccess.delete(session.accessToken);
    this.#byRefresh.delete(session.refreshToken);
  }
}

function normalEmail(email: string): string {
  return email.trim().toLowerCase();
}
