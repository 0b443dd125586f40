// The REST client's model, preference, key and conversation calls: inside the desktop shell
// through the core's commands, in a plain browser with the page's own requests.
import { isDesktopShell } from "../native";
import { isObject } from "../json";
import { ApiError, callNative, envelopeError, parseModelSelectionError } from "./api-error";
import * as native from "./native-commands";
import type { CatalogProviderEntry, DesktopProviderCatalogSnapshot } from "./native-commands";
import { pageCall, pageRequest, type PageRequest } from "./page-request";

export interface ProviderModel {
  value: string;
  label: string;
  category?: string;
}

export interface ProviderInfo {
  provider: string;
  displayName: string;
  isEnabled: boolean;
  defaultModel: string;
  models: ProviderModel[];
  globallyEnabled?: boolean;
  userConfigured?: boolean;
  unavailableReason?: string;
}

export interface ProvidersResponse {
  providers: ProviderInfo[];
  selectedProvider: string | null;
  selectedModel: string | null;
  source: "catalog" | "legacy";
}

export type UsageMode = "SAAS" | "BYOK";

export interface UserAIPreferences {
  aiProvider?: string;
  aiModel?: string;
  usageMode?: UsageMode;
}

export interface ModelSelectionPreference {
  provider: string;
  model: string;
  usageMode?: UsageMode;
}

export interface StoredApiKeyEntry {
  provider: string;
  masked?: string;
  createdAt?: string;
  updatedAt?: string;
}

export interface ServerChatMessage {
  id?: string;
  messageId?: string;
  role: "user" | "assistant" | "system";
  content: string;
  timestamp?: string;
  provider?: string | null;
  model?: string | null;
  attachments?: Record<string, unknown>[] | null;
}

export interface ServerConversation {
  id?: string;
  conversationId: string;
  title?: string | null;
  createdAt?: string;
  updatedAt?: string;
  lastMessageAt?: string;
  messageCount?: number;
  ownerSurface?: string | null;
  messages?: ServerChatMessage[];
}

export interface ServerConversationsResponse {
  conversations: ServerConversation[];
  total: number;
  hasMore: boolean;
}

/** A page request whose failure is read as a preference or catalogue error; answers the body. */
async function preferenceCall(url: string, path: string, request?: PageRequest): Promise<unknown> {
  const answer = await pageRequest(url, path, request);
  if (!answer.ok) throw parseModelSelectionError(answer.status, answer.body);
  return answer.body;
}

export async function fetchAIPreferences(url: string, token: string): Promise<UserAIPreferences> {
  if (!isDesktopShell()) {
    return pageCall<UserAIPreferences>(url, "/api/user/preferences/ai", { token });
  }
  const answer = await callNative(() => native.aiPreferences(url, token));
  const { usageMode, ...rest } = answer;
  return usageMode === "SAAS" || usageMode === "BYOK" ? { ...rest, usageMode } : rest;
}

/** The catalogue's entry as the model picker lists it. */
export function mapCatalogProviderToInfo(entry: CatalogProviderEntry): ProviderInfo {
  const models = entry.models.map((model) => ({ value: model.id, label: model.name }));
  const preferred = entry.models.find((model) => model.defaultForProvider === true);
  return {
    provider: entry.provider,
    displayName: entry.displayName,
    isEnabled: entry.clientSupported && entry.globallyEnabled && models.length > 0,
    defaultModel: preferred?.id ?? entry.models[0]?.id ?? "",
    models,
    globallyEnabled: entry.globallyEnabled,
    userConfigured: entry.userConfigured,
    ...(entry.unavailableReason === undefined
      ? {}
      : { unavailableReason: entry.unavailableReason }),
  };
}

/** The provider and model to select among these providers, given a preferred pair. */
export function resolveSelection(
  providers: readonly ProviderInfo[],
  preferredProvider?: string | null,
  preferredModel?: string | null,
): { provider: string | null; model: string | null } {
  const withModels = providers.filter((entry) => entry.models.length > 0);
  const fallback = withModels.find((entry) => entry.isEnabled) ?? withModels[0];
  const preferred = preferredProvider
    ? withModels.find((entry) => entry.provider === preferredProvider && entry.isEnabled)
    : undefined;
  const chosen = preferred ?? fallback;
  if (chosen === undefined) return { provider: null, model: null };
  const byValue = (value: string | null | undefined) =>
    value ? chosen.models.find((model) => model.value === value) : undefined;
  const model = byValue(preferredModel) ?? byValue(chosen.defaultModel) ?? chosen.models[0];
  return { provider: chosen.provider, model: model?.value ?? null };
}

function fetchCatalog(url: string, token: string): Promise<DesktopProviderCatalogSnapshot> {
  if (isDesktopShell()) return callNative(() => native.modelsCatalog(url, token, "desktop_app"));
  return preferenceCall(url, "/api/models/catalog?clientRole=desktop_app", { token }).then(
    (body) => {
      if (body === undefined) throw parseModelSelectionError(200, body);
      return body as DesktopProviderCatalogSnapshot;
    },
  );
}

async function fetchLegacyProviders(url: string, token: string): Promise<ProviderInfo[]> {
  if (isDesktopShell()) {
    return (await callNative(() => native.modelsProviders(url, token))).providers;
  }
  const answer = await pageRequest(url, "/api/models/providers", { token });
  if (!answer.ok) throw new ApiError(answer.status, `HTTP ${answer.status}`);
  const providers = isObject(answer.body) ? answer.body.providers : undefined;
  return Array.isArray(providers) ? (providers as ProviderInfo[]) : [];
}

/** The providers to choose from and the current selection: the catalogue, else the older list. */
export async function fetchProviders(url: string, token: string): Promise<ProvidersResponse> {
  const [catalog, preferences] = await Promise.allSettled([
    fetchCatalog(url, token),
    fetchAIPreferences(url, token),
  ]);
  const prefs = preferences.status === "fulfilled" ? preferences.value : undefined;
  if (catalog.status === "fulfilled") {
    const snapshot = catalog.value;
    const providers = snapshot.providers.map(mapCatalogProviderToInfo);
    const usePreferences = prefs !== undefined && prefs.usageMode !== "BYOK";
    const selected = usePreferences
      ? resolveSelection(
          providers,
          prefs.aiProvider ?? snapshot.defaultProvider,
          prefs.aiModel ?? snapshot.defaultModel,
        )
      : resolveSelection(providers, snapshot.defaultProvider, snapshot.defaultModel);
    return {
      providers,
      selectedProvider: selected.provider,
      selectedModel: selected.model,
      source: "catalog",
    };
  }
  const providers = await fetchLegacyProviders(url, token);
  const selected = resolveSelection(providers, prefs?.aiProvider, prefs?.aiModel);
  return {
    providers,
    selectedProvider: selected.provider,
    selectedModel: selected.model,
    source: "legacy",
  };
}

/** Stores the selection, then reads the preferences back. */
export async function switchModelSelection(
  url: string,
  token: string,
  provider: string,
  model: string,
): Promise<ModelSelectionPreference> {
  if (isDesktopShell() && provider !== "" && model !== "") {
    await callNative(() => native.updateModelSelection(url, token, provider, model));
  } else {
    await preferenceCall(url, "/api/user/preferences", {
      method: "PUT",
      token,
      body: { aiProvider: provider, aiModel: model },
    });
  }
  const read = await fetchAIPreferences(url, token);
  return {
    provider: read.aiProvider ?? provider,
    model: read.aiModel ?? model,
    ...(read.usageMode === undefined ? {} : { usageMode: read.usageMode }),
  };
}

export async function fetchStoredApiKeys(url: string, token: string): Promise<StoredApiKeyEntry[]> {
  const keys = isDesktopShell()
    ? (await callNative(() => native.apiKeysList(url, token))).apiKeys
    : (await pageCall<{ apiKeys?: unknown } | null>(url, "/api/user/api-keys", { token }))?.apiKeys;
  return Array.isArray(keys) ? (keys as StoredApiKeyEntry[]) : [];
}

export function fetchChatConversations(
  url: string,
  token: string,
  limit = 50,
  ownerSurface = "desktop",
): Promise<ServerConversationsResponse> {
  if (isDesktopShell()) {
    return callNative(
      () =>
        native.chatConversations(url, token, {
          limit,
          ...(ownerSurface === "" ? {} : { ownerSurface }),
        }) as Promise<ServerConversationsResponse>,
    );
  }
  const query = new URLSearchParams({ page: "1", limit: String(limit) });
  if (ownerSurface !== "") query.set("ownerSurface", ownerSurface);
  return pageCall<ServerConversationsResponse>(url, `/api/chat/conversations?${query.toString()}`, {
    token,
  });
}

export async function deleteChatConversation(
  url: string,
  token: string,
  conversationId: string,
): Promise<void> {
  if (isDesktopShell()) {
    await callNative(() => native.chatDeleteConversation(url, token, conversationId));
    return;
  }
  const path = `/api/chat/conversations/${encodeURIComponent(conversationId)}`;
  const answer = await pageRequest(url, path, { method: "DELETE", token });
  if (!answer.ok) throw envelopeError(answer.status, answer.body);
}

export async function updateUsageMode(url: string, token: string, usageMode: UsageMode) {
  if (isDesktopShell()) {
    await callNative(() => native.updateUsageMode(url, token, usageMode));
    return;
  }
  await preferenceCall(url, "/api/user/preferences", { method: "PUT", token, body: { usageMode } });
}

/** Always a page request, also inside the shell. */
export async function updateUserLanguagePreference(
  url: string,
  token: string,
  language: string,
): Promise<void> {
  await preferenceCall(url, "/api/user/preferences", { method: "PUT", token, body: { language } });
}
