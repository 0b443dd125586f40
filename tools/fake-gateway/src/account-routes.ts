import { BillingAnswers } from "./billing-answers.js";
import { DEMO_ACCESS_TOKEN, DEMO_ACCOUNT } from "./demo-account.js";
import type { FakeGateway } from "./gateway.js";
import { parseJsonObject } from "./json.js";
import { StoredKeys } from "./key-requests.js";
import { bearerToken, type RouteReply, type RouteRequest } from "./routes.js";
import { PreferenceBook } from "./user-preferences.js";

export { DEMO_ACCESS_TOKEN };

export interface AccountRoutesOptions {
  /** The one token accepted when `accepts` is not given. */
  accessToken?: string;
  /**
   * The account a bearer token signs in (the auth routes' live sessions), else undefined; the
   * demo account's for `accessToken` when absent.
   */
  accountOf?: (token: string) => string | undefined;
  /** The account's stored keys, shared with the key requests; the demo's one key when absent. */
  keys?: StoredKeys;
}

export interface AccountRoutes {
  keys: StoredKeys;
  /** What the usage and billing-portal routes answer. */
  billing: BillingAnswers;
  /** Each account's user preferences, and every write made to them. */
  preferences: PreferenceBook;
}

const AI_PREFERENCE_KEYS = ["aiProvider", "aiModel", "usageMode"] as const;
const MAX_PAGE = 100;

const CONVERSATIONS = [
  { id: "conv-1", title: "Fix the failing build", updatedAt: "2026-12-01T10:00:00Z" },
  { id: "conv-2", title: "Explain the parser", updatedAt: "2026-11-28T16:30:00Z" },
  { id: "conv-3", title: "Add a settings page", updatedAt: "2026-11-20T09:15:00Z" },
];

const CATALOG_PROVIDERS = [
  {
    provider: "openai",
    displayName: "OpenAI",
    globallyEnabled: true,
    userConfigured: false,
    clientSupported: true,
    models: [
      { id: "gpt-4.1", name: "GPT-4.1", contextWindow: 1047576, defaultForProvider: true },
      { id: "gpt-4.1-mini", name: "GPT-4.1 mini", contextWindow: 1047576 },
    ],
  },
  {
    provider: "anthropic",
    displayName: "Anthropic",
    globallyEnabled: true,
    userConfigured: false,
    clientSupported: true,
    unavailableReason: "no_user_key",
    models: [{ id: "claude-sonnet-4", name: "Claude Sonnet 4", contextWindow: 200000 }],
  },
];

const DEMO_API_KEYS = [
  {
    provider: "openai",
    masked: "sk-...a1b2",
    createdAt: "2026-10-01T08:00:00Z",
    updatedAt: "2026-11-02T12:00:00Z",
  },
];

const ok = (data?: unknown): RouteReply => ({
  body: data === undefined ? { success: true } : { success: true, data },
});

const failure = (status: number, message: string, code: string): RouteReply => ({
  status,
  body: { success: false, error: { message, code } },
});

/**
 * The REST routes of a signed-in demo account: conversations, usage, billing, AI preferences,
 * models and stored API keys, in the gateway's shapes (envelopes where the gateway wraps, bare
 * bodies where it does not). Every route wants a bearer token it accepts and answers 401
 * without one. Preferences (per account) and deletions are kept for the gateway's lifetime.
 */
export function installAccountRoutes(
  gateway: FakeGateway,
  options: AccountRoutesOptions = {},
): AccountRoutes {
  const token = options.accessToken ?? DEMO_ACCESS_TOKEN;
  const keys = options.keys ?? new StoredKeys(DEMO_API_KEYS);
  const billing = new BillingAnswers();
  const accountOf =
    options.accountOf ?? ((given: string) => (given === token ? DEMO_ACCOUNT.email : undefined));
  const conversations = [...CONVERSATIONS];
  const preferences = new PreferenceBook();

  const authed =
    (answer: (request: RouteRequest, account: string) => RouteReply) =>
    (request: RouteRequest): RouteReply => {
      const account = accountOf(bearerToken(request) ?? "");
      return account === undefined
        ? failure(401, "Invalid or expired access token", "UNAUTHORIZED")
        : answer(request, account);
    };

  gateway.route(
    "GET",
    "/api/chat/conversations",
    authed((request) => {
      const page = Math.max(1, Number(request.query.get("page") ?? "1") || 1);
      const limit = Math.min(
        MAX_PAGE,
        Math.max(1, Number(request.query.get("limit") ?? "50") || 50),
      );
      const slice = conversations.slice((page - 1) * limit, page * limit);
      return ok({
        conversations: slice,
        total: conversations.length,
        hasMore: page * limit < conversations.length,
      });
    }),
  );
  for (const { id } of CONVERSATIONS) {
    gateway.route(
      "DELETE",
      `/api/chat/conversations/${encodeURIComponent(id)}`,
      authed(() => {
        const index = conversations.findIndex((conversation) => conversation.id === id);
        if (index < 0) return failure(404, "Conversation not found", "NOT_FOUND");
        conversations.splice(index, 1);
        return { status: 204 };
      }),
    );
  }
  gateway.route(
    "GET",
    "/api/usage/summary",
    authed(() => billing.usageReply()),
  );
  gateway.route(
    "GET",
    "/api/billing/portal",
    authed(() => billing.portalReply()),
  );
  gateway.route(
    "GET",
    "/api/user/preferences/ai",
    authed((_request, account) => {
      const stored = preferences.of(account);
      return ok(Object.fromEntries(AI_PREFERENCE_KEYS.map((key) => [key, stored[key]])));
    }),
  );
  gateway.route(
    "GET",
    "/api/user/preferences",
    authed((_request, account) => ok(preferences.of(account))),
  );
  gateway.route(
    "PUT",
    "/api/user/preferences",
    authed((request, account) => {
      const update = parseJsonObject(request.body);
      if (update === undefined) return failure(400, "Invalid preferences", "BAD_REQUEST");
      preferences.write(account, update);
      return ok();
    }),
  );
  gateway.route(
    "GET",
    "/api/models/catalog",
    authed((request) => ({
      body: {
        clientRole: request.query.get("clientRole") ?? "desktop_app",
        defaultProvider: "openai",
        defaultModel: "gpt-4.1",
        providers: CATALOG_PROVIDERS,
      },
    })),
  );
  gateway.route(
    "GET",
    "/api/models/providers",
    authed(() => ({
      body: {
        providers: CATALOG_PROVIDERS.map((entry) => ({
          provider: entry.provider,
          displayName: entry.displayName,
          isEnabled: entry.unavailableReason === undefined,
          defaultModel: entry.models[0]?.id ?? "",
          models: entry.models.map((model) => ({ value: model.id, label: model.name })),
        })),
      },
    })),
  );
  gateway.route(
    "GET",
    "/api/user/api-keys",
    authed(() => ok({ apiKeys: keys.list() })),
  );
  return { keys, billing, preferences };
}
