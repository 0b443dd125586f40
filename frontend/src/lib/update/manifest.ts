// The release manifest of the update check: its schema, the version comparison and the fetch.
import { isObject } from "../json";

export interface PlatformEntry {
  url: string;
  sha256: string;
  updater?: { url: string; signature: string };
}

export interface UpdateManifest {
  version: string;
  pub_date: string;
  notes: string;
  /** By platform key ("<os>-<arch>", as `system_target_triple` answers it). */
  platforms: Record<string, PlatformEntry>;
}

export type ManifestParse = { ok: true; manifest: UpdateManifest } | { ok: false; error: string };

const SEMVER = /^\d+\.\d+\.\d+(-[0-9A-Za-z.-]+)?$/;
const SHA256 = /^[0-9a-f]{64}$/;
const DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?(?:Z|[+-](\d{2}):(\d{2}))$/;

function daysInMonth(year: number, month: number): number {
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  return [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1] ?? 0;
}

/** An RFC 3339 date-time with a real calendar date. */
export function isDateTime(text: string): boolean {
  const match = DATE_TIME.exec(text);
  if (match === null) return false;
  const [year, month, day, hours, minutes, seconds, offsetHours, offsetMinutes] = match
    .slice(1)
    .map((part: string | undefined) => (part === undefined ? 0 : Number(part)));
  return (
    month !== undefined &&
    month >= 1 &&
    month <= 12 &&
    day !== undefined &&
    day >= 1 &&
    day <= daysInMonth(year ?? 0, month) &&
    (hours ?? 0) <= 23 &&
    (minutes ?? 0) <= 59 &&
    (seconds ?? 0) <= 60 &&
    (offsetHours ?? 0) <= 23 &&
    (offsetMinutes ?? 0) <= 59
  );
}

function isHttpsUrl(value: unknown): value is string {
  if (typeof value !== "string" || !value.startsWith("https://")) return false;
  try {
    new URL(value);
    return true;
  } catch {
    // Not an address: the manifest is refused.
    return false;
  }
}

function platformError(entry: unknown): string | undefined {
  if (!isObject(entry)) return "platform entry must be an object";
  if (!isHttpsUrl(entry.url)) return "url must be https";
  if (typeof entry.sha256 !== "string" || !SHA256.test(entry.sha256)) {
    return "sha256 must be 64 hex chars";
  }
  if (entry.updater === undefined) return undefined;
  if (!isObject(entry.updater) || !isHttpsUrl(entry.updater.url)) return "url must be https";
  if (typeof entry.updater.signature !== "string" || entry.updater.signature === "") {
    return "signature must be a non-empty string";
  }
  return undefined;
}

function manifestError(value: unknown): string | undefined {
  if (!isObject(value)) return "manifest must be an object";
  if (typeof value.version !== "string" || !SEMVER.test(value.version)) {
    return "version must be semver";
  }
  if (typeof value.pub_date !== "string" || !isDateTime(value.pub_date)) {
    return "pub_date must be a date-time";
  }
  if (value.notes !== undefined && typeof value.notes !== "string") return "notes must be a string";
  if (!isObject(value.platforms)) return "platforms must be an object";
  for (const entry of Object.values(value.platforms)) {
    const error = platformError(entry);
    if (error !== undefined) return error;
  }
  return undefined;
}

export function parseUpdateManifest(value: unknown): ManifestParse {
  const error = manifestError(value);
  if (error !== undefined) return { ok: false, error };
  const raw = value as Omit<UpdateManifest, "notes"> & { notes?: string };
  const platforms: Record<string, PlatformEntry> = {};
  for (const [key, entry] of Object.entries(raw.platforms)) {
    platforms[key] = { url: entry.url, sha256: entry.sha256 };
    if (entry.updater !== undefined) platforms[key].updater = { ...entry.updater };
  }
  return {
    ok: true,
    manifest: { version: raw.version, pub_date: raw.pub_date, notes: raw.notes ?? "", platforms },
  };
}

const LEADING_VERSION = /^(\d+)\.(\d+)\.(\d+)/;

/** Compares the leading major.minor.patch numbers; pre-release tags are ignored. */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const left = LEADING_VERSION.exec(a);
  const right = LEADING_VERSION.exec(b);
  if (left === null || right === null) return 0;
  for (let part = 1; part <= 3; part++) {
    const difference = Number(left[part]) - Number(right[part]);
    if (difference !== 0) return difference > 0 ? 1 : -1;
  }
  return 0;
}

export function isNewer(manifestVersion: string, currentVersion: string): boolean {
  return compareVersions(manifestVersion, currentVersion) === 1;
}

export const MANIFEST_TIMEOUT_MS = 5_000;
const HOUR_MS = 3_600_000;

/** The address with an hourly cache breaker ("t=<hours since the epoch>"). */
export function withCacheBreaker(url: string, nowMs: number): string {
  const hours = Math.floor(nowMs / HOUR_MS);
  return `${url}${url.includes("?") ? "&" : "?"}t=${hours}`;
}

/** The current manifest, or undefined on any failure (shown nowhere; a debug line says why). */
export async function fetchManifestFresh(
  url: string,
  { fetchImpl = fetch, now = Date.now }: { fetchImpl?: typeof fetch; now?: () => number } = {},
): Promise<UpdateManifest | undefined> {
  try {
    const response = await fetchImpl(withCacheBreaker(url, now()), {
      signal: AbortSignal.timeout(MANIFEST_TIMEOUT_MS),
      cache: "no-store",
    });
    if (!response.ok) {
      console.debug(`[update] no manifest: HTTP ${String(response.status)}`);
      return undefined;
    }
    const parsed = parseUpdateManifest(await response.json());
    if (!parsed.ok) console.debug(`[update] manifest refused: ${parsed.error}`);
    return parsed.ok ? parsed.manifest : undefined;
  } catch (error) {
    // The update check is quiet: unreachable or unreadable means no update offered.
    console.debug("[update] no manifest:", error);
    return undefined;
  }
}
