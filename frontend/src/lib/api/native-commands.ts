// Typed wrappers of the core's REST commands: each calls one command with its camelCase
// arguments and answers what the command answers. Callers go through the REST client, which
// picks these inside the desktop shell and page requests elsewhere.
import { invoke } from "../native";
import type { AccountUser as User } from "@quorvantel/shared";

export interface NativeSession {
  accessToken: string;
  refreshToken?: string | null;
  user: User;
}

export interface NativeTokens {
  accessToken: string;
  refreshToken?: string | null;
}

export interface RegisterArgs {
  email: string;
  password: string;
  name: string;
  phoneNumber: string;
  countryCode: string;
  language?: string;
  termsAccepted: true;
}

export function authLogin(gatewayUrl: string, email: string, password: string) {
  return invoke<NativeSession>("auth_login", { gatewayUrl, email, password });
}

export function authRegister(gatewayUrl: string, record: RegisterArgs) {
  return invoke<NativeSession>("auth_register", { gatewayUrl, ...record });
}

export async function authForgotPassword(gatewayUrl: string, email: string): Promise<void> {
  await invoke("auth_forgot_password", { gatewayUrl, email });
}

export function authOauthComplete(
  gatewayUrl: string,
  callback: { state: string; provider: string; pollingToken: string },
) {
  return invoke<NativeSession>("auth_oauth_complete", { gatewayUrl, ...callback });
}

export function authRefresh(gatewayUrl: string) {
  return invoke<NativeTokens>("auth_refresh", { gatewayUrl });
}

export function authMe(gatewayUrl: string, accessToken: string) {
  return invoke<User>("auth_me", { gatewayUrl, accessToken });
}

export async function authLogout(gatewayUrl: string, accessToken: string | null): Promise<void> {
  await invoke("auth_logout", { gatewayUrl, accessToken });
}

export interface CatalogModelEntry {
  id: string;
  name: string;
  contextWindow?: number;
  defaultForProvider?: boolean;
}

export interface CatalogProviderEntry {
  provider: string;
  displayName: string;
  globallyEnabled: boolean;
  userConfigured: boolean;
  clientSupported: boolean;
  unavailableReason?: string;
  models: CatalogModelEntry[];
}

export interface DesktopProviderCatalogSnapshot {
  clientRole: string;
  defaultProvider: string;
  defaultModel: string;
  providers: CatalogProviderEntry[];
}

export interface LegacyProvider {
  provider: string;
  displayName: string;
  isEnabled: boolean;
  defaultModel: string;
  models: { value: string; label: string; category?: string }[];
}

export interface AiPreferencesAnswer {
  aiProvider?: string;
  aiModel?: string;
  usageMode?: string;
}

export interface ApiKeyEntry {
  provider: string;
  masked?: string;
  createdAt?: string;
  updatedAt?: string;
}

export function modelsCatalog(gatewayUrl: string, accessToken: string, clientRole?: string) {
  return invoke<DesktopProviderCatalogSnapshot>("models_catalog", {
    gatewayUrl,
    accessToken,
    ...(clientRole === undefined ? {} : { clientRole }),
  });
}

export function modelsProviders(gatewayUrl: string, accessToken: string) {
  return invoke<{ providers: LegacyProvider[] }>("models_providers", { gatewayUrl, accessToken });
}

export function aiPreferences(gatewayUrl: string, accessToken: string) {
  return invoke<AiPreferencesAnswer>("ai_preferences", { gatewayUrl, accessToken });
}

export function updateModelSelection(
  gatewayUrl: string,
  accessToken: string,
  provider: string,
  model: string,
) {
  return invoke<AiPreferencesAnswer>("update_model_selection", {
    gatewayUrl,
    accessToken,
    provider,
    model,
  });
}

export async function updateUsageMode(
  gatewayUrl: string,
  accessToken: string,
  usageMode: "SAAS" | "BYOK",
): Promise<void> {
  await invoke("update_usage_mode", { gatewayUrl, accessToken, usageMode });
}

export function apiKeysList(gatewayUrl: string, accessToken: string) {
  return invoke<{ apiKeys: ApiKeyEntry[] }>("api_keys_list", { gatewayUrl, accessToken });
}

export function chatConversations(
  gatewayUrl: string,
  accessToken: string,
  options: { limit?: number; ownerSurface?: string } = {},
) {
  return invoke("chat_conversations", { gatewayUrl, accessToken, ...options });
}

export async function chatDeleteConversation(
  gatewayUrl: string,
  accessToken: string,
  conversationId: string,
): Promise<void> {
  await invoke("chat_delete_conversation", { gatewayUrl, accessToken, conversationId });
}

export function usageSummary(gatewayUrl: string, accessToken: string) {
  return invoke("usage_summary", { gatewayUrl, accessToken });
}

export function billingPortal(gatewayUrl: string, accessToken: string) {
  return invoke("billing_portal", { gatewayUrl, accessToken });
}
