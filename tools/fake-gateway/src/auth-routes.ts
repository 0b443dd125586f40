import { randomBytes } from "node:crypto";
import { installAccountRoutes } from "./account-routes.js";
import { AuthBook, type AccountUser, type IssuedSession } from "./auth-sessions.js";
import type { BillingAnswers } from "./billing-answers.js";
import type { FakeGateway } from "./gateway.js";
import { installConductor, type Conductor } from "./conductor.js";
import { installCustomModes, type CustomModes } from "./custom-modes.js";
import { parseJsonObject, type JsonObject } from "./json.js";
import { installKeyRequests, type KeyRequests } from "./key-requests.js";
import { bearerToken, type RouteReply, type RouteRequest } from "./routes.js";
import type { PreferenceBook } from "./user-preferences.js";

/** The code that verifies a newly registered account's e-mail address. */
export const DEMO_VERIFICATION_CODE = "246810";

const OAUTH_PROVIDERS = ["github", "google"] as const;
const MIN_PASSWORD_LENGTH = 8;
const REGISTER_TEXT_KEYS = ["email", "password", "name", "phoneNumber", "countryCode"] as const;

const ok = (data?: unknown, status = 200): RouteReply => ({
  status,
  body: data === undefined ? { success: true } : { success: true, data },
});

const failure = (status: number, message: string, code: string): RouteReply => ({
  status,
  body: { success: false, error: { message, code } },
});

const badRequest = (message: string) => failure(400, message, "VALIDATION_ERROR");
const unauthorized = () => failure(401, "Invalid or expired access token", "UNAUTHORIZED");

/** The members of a login answer: the tokens and the account as the gateway shows it. */
const loginData = (session: IssuedSession, user: AccountUser) => ({
  accessToken: session.accessToken,
  refreshToken: session.refreshToken,
  user,
});

/** The body's text members by key, or the 400 answer naming the first one missing. */
function textMembers<K extends string>(
  request: RouteRequest,
  keys: readonly K[],
): { values: Record<K, string>; body: JsonObject } | RouteReply {
  const body = parseJsonObject(request.body);
  if (body === undefined) return badRequest("Invalid request body");
  const values = {} as Record<K, string>;
  for (const key of keys) {
    const value = body[key];
    if (typeof value !== "string" || value.trim() === "") return badRequest(`${key} is required`);
    values[key] = value;
  }
  return { values, body };
}

/**
 * The sign-in routes of the gateway, in its shapes: login, registration, e-mail verification,
 * password reset, the provider sign-in start and its status, refresh (rotating both tokens), the
 * account and sign-out. The demo account can sign in from the start; registered accounts can
 * sign in once registered. Answers the book, which the account routes ask about tokens.
 */
export function installAuthRoutes(gateway: FakeGateway, book = new AuthBook()): AuthBook {
  const authed =
    (answer: (email: string, request: RouteRequest, token: string) => RouteReply) =>
    (request: RouteRequest): RouteReply => {
      const token = bearerToken(request);
      const email = token === undefined ? undefined : book.accountOfAccess(token);
      return email === undefined || token === undefined
        ? unauthorized()
        : answer(email, request, token);
    };

  gateway.route("POST", "/api/auth/login", (request) => {
    const read = textMembers(request, ["email", "password"] as const);
    if (!("values" in read)) return read;
    const user = book.checkPassword(read.values.email, read.values.password);
    if (user === undefined) return failure(401, "Invalid email or password", "INVALID_CREDENTIALS");
    return ok(loginData(book.issue(user.email), user));
  });

  gateway.route("POST", "/api/auth/register", (request) => {
    const read = textMembers(request, REGISTER_TEXT_KEYS);
    if (!("values" in read)) return read;
    const { values, body } = read;
    if (body.termsAccepted !== true) return badRequest("The terms must be accepted");
    if (typeof body.source !== "string") return badRequest("source is required");
    if (values.password.length < MIN_PASSWORD_LENGTH) {
      return badRequest(`Password must be at least ${String(MIN_PASSWORD_LENGTH)} characters`);
    }
    if (book.hasAccount(values.email)) {
      return failure(409, "An account with this email already exists", "EMAIL_TAKEN");
    }
    const language =
      typeof body.language === "string" && body.language !== "" ? body.language : "en";
    book.addAccount(values.email, values.password, {
      name: values.name,
      role: "user",
      plan: "Free",
      planCode: "free",
      language,
      emailVerified: false,
    });
    return ok({ user: book.userOf(values.email) }, 201);
  });

  gateway.route(
    "POST",
    "/api/auth/verify-email",
    authed((email, request) => {
      const code = parseJsonObject(request.body)?.code;
      if (code !== DEMO_VERIFICATION_CODE) {
        return failure(400, "Invalid verification code", "INVALID_CODE");
      }
      book.markVerified(email);
      return ok({ verified: true });
    }),
  );
  gateway.route(
    "POST",
    "/api/auth/verify-email/resend",
    authed(() => ok({ resent: true })),
  );

  gateway.route("POST", "/api/auth/forgot-password", (request) => {
    const read = textMembers(request, ["email"] as const);
    if (!("values" in read)) return read;
    // Says the same whether or not the account exists.
    return {
      body: { success: true, message: "If the account exists, a reset link is on its way" },
    };
  });

  installOAuthRoutes(gateway, book);

  gateway.route("POST", "/api/auth/refresh", (request) => {
    const read = textMembers(request, ["refreshToken"] as const);
    if (!("values" in read)) return read;
    const session = book.rotate(read.values.refreshToken);
    if (session === undefined) {
      return failure(401, "Invalid or expired refresh token", "INVALID_REFRESH_TOKEN");
    }
    return ok({ accessToken: session.accessToken, refreshToken: session.refreshToken });
  });

  gateway.route(
    "GET",
    "/api/auth/me",
    authed((email) => ok(book.userOf(email))),
  );

  gateway.route(
    "POST",
    "/api/auth/logout",
    authed((_email, _request, token) => {
      book.signOut(token);
      return ok();
    }),
  );

  return book;
}

/**
 * Provider sign-in without a provider: the start page sends the browser straight back to the
 * app's deep link with a polling token, and the status route completes each started flow once.
 */
function installOAuthRoutes(gateway: FakeGateway, book: AuthBook): void {
  const started = new Map<string, { provider: string; pollingToken: string }>();

  for (const provider of OAUTH_PROVIDERS) {
    gateway.route("GET", `/api/auth/${provider}`, (request) => {
      const state = request.query.get("state");
      if (state === null || state === "") return badRequest("state is required");
      const pollingToken = randomBytes(12).toString("hex");
      started.set(state, { provider, pollingToken });
      const callback = new URL("quorvantel://oauth/callback");
      callback.search = new URLSearchParams({ state, provider, pollingToken }).toString();
      return { status: 302, headers: { location: callback.toString() }, body: "" };
    });
  }

  gateway.route("GET", "/api/auth/oauth/status", (request) => {
    const state = request.query.get("state") ?? "";
    const flow = started.get(state);
    const matches =
      flow?.provider === request.query.get("provider") &&
      flow.pollingToken === request.query.get("pollingToken");
    if (!matches) {
      return failure(400, "Invalid or expired OAuth state", "OAUTH_STATE_INVALID");
    }
    started.delete(state);
    // The provider's account is the demo account.
    const user = book.demoUser();
    return ok({ completed: true, ...loginData(book.issue(user.email), user) });
  });
}

/**
 * The demo accounts' whole side: the auth routes, the account routes they sign in, the key
 * requests on the socket, which share the account's stored keys, custom modes and the Cost
 * Conductor's answers.
 */
export function installDemoRoutes(gateway: FakeGateway): {
  book: AuthBook;
  keyRequests: KeyRequests;
  billing: BillingAnswers;
  customModes: CustomModes;
  preferences: PreferenceBook;
  conductor: Conductor;
} {
  const book = installAuthRoutes(gateway);
  const { keys, billing, preferences } = installAccountRoutes(gateway, {
    accountOf: (token) => book.accountOfAccess(token),
  });
  return {
    book,
    keyRequests: installKeyRequests(gateway, keys),
    billing,
    customModes: installCustomModes(gateway),
    preferences,
    conductor: installConductor(gateway),
  };
}
