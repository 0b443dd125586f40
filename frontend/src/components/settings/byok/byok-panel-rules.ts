// The BYOK panel's rules that need no React: the custom-headers field, the model options, the
// health badge and its age, the failure alert, the tab the panel opens on.
import {
  BYOK_PROVIDERS,
  isKnownByokProvider,
  type ByokModelHealthStatus,
  type ByokProvider,
  type ByokProviderMeta,
} from "@quorvantel/shared";
import { isObject } from "../../../lib/json";
import {
  isModelHealthFresh,
  type ByokProviderConfig,
  type ModelHealthEntry,
} from "../../../stores/byok-store";

export const HEADERS_INVALID_TEXT = 'Custom headers must be valid JSON: {"X-Header":"value"}';

export type HeadersField =
  { valid: true; headers: Record<string, string> | undefined } | { valid: false };

/**
 * The custom-headers field: blank is no headers; a JSON object of text values with non-blank
 * names is the headers (none when empty); anything else is invalid.
 */
export function parseHeadersField(text: string): HeadersField {
  if (text.trim() === "") return { valid: true, headers: undefined };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    // The user's text is not JSON: the form says so.
    return { valid: false };
  }
  if (!isObject(value)) return { valid: false };
  const headers: Record<string, string> = {};
  for (const [name, header] of Object.entries(value)) {
    if (typeof header !== "string" || name.trim() === "") return { valid: false };
    headers[name] = header;
  }
  return { valid: true, headers: Object.keys(headers).length > 0 ? headers : undefined };
}

export function headersFieldText(headers: Record<string, string> | undefined): string {
  return headers === undefined || Object.keys(headers).length === 0
    ? ""
    : JSON.stringify(headers, null, 2);
}

export function providerMeta(provider: ByokProvider): ByokProviderMeta {
  return (
    BYOK_PROVIDERS.find((meta) => meta.id === provider) ?? {
      id: provider,
      label: provider,
      baseUrlOptional: true,
    }
  );
}

/** The tab the panel opens on: the active BYOK provider, the managed picker's, or the first. */
export function initialTab(
  activeProvider: ByokProvider | null,
  managedProvider: string | null,
): ByokProvider {
  if (activeProvider !== null) return activeProvider;
  if (isKnownByokProvider(managedProvider)) return managedProvider;
  return BYOK_PROVIDERS[0]?.id ?? "anthropic";
}

/** Stored discoveries, this opening's discoveries, the stored model, the default: once each. */
export function modelOptions(
  config: ByokProviderConfig | undefined,
  discovered: readonly string[],
  defaultModel: string | undefined,
): string[] {
  const all = [
    ...(config?.discoveredModels ?? []),
    ...discovered,
    config?.model ?? "",
    defaultModel ?? "",
  ];
  return [...new Set(all.filter((model) => model !== ""))];
}

/** Seconds under a minute, minutes under an hour, else hours; each rounded to the nearest. */
export function healthAgeText(lastChecked: number, now: number): string {
  const seconds = Math.max(0, now - lastChecked) / 1000;
  if (seconds < 60) return `${Math.round(seconds)}s ago`;
  const minutes = seconds / 60;
  if (minutes < 60) return `${Math.round(minutes)}m ago`;
  return `${Math.round(minutes / 60)}h ago`;
}

const HEALTH_BADGES: Record<ByokModelHealthStatus | "stale", { icon: string; label: string }> = {
  healthy: { icon: "✓", label: "Healthy" },
  rejected: { icon: "✕", label: "Rejected" },
  rate_limited: { icon: "~", label: "Rate-limited" },
  timeout: { icon: "⌛", label: "Timeout" },
  error: { icon: "!", label: "Error" },
  stale: { icon: "?", label: "Stale" },
};

export type HealthBadgeKind = ByokModelHealthStatus | "stale";

/** The badge of an entry: its status while fresh, "stale" after the hour. */
export function healthBadgeKind(entry: ModelHealthEntry, now: number): HealthBadgeKind {
  return isModelHealthFresh(entry, now) ? entry.status : "stale";
}

export function healthBadge(kind: HealthBadgeKind): { icon: string; label: string } {
  return HEALTH_BADGES[kind];
}

const PROVIDER_MESSAGE_LIMIT = 200;

/**
 * The warning for a model whose last check failed (rejected, or an error), fresh or not; null
 * for any other entry.
 */
export function healthFailureAlert(
  entry: ModelHealthEntry,
): { text: string; providerSaid?: string } | null {
  if (entry.status !== "rejected" && entry.status !== "error") return null;
  const reason =
    entry.status === "rejected"
      ? "rejected by proxy"
      : entry.statusCode !== undefined
        ? `HTTP ${entry.statusCode}`
        : "error";
  const text = `This model failed its last health check (${reason}). BYOK requests with this model will likely fail until the provider fixes its registry/router or you switch to a verified model.`;
  return entry.message !== undefined && entry.message !== ""
    ? { text, providerSaid: entry.message.slice(0, PROVIDER_MESSAGE_LIMIT) }
    : { text };
}
