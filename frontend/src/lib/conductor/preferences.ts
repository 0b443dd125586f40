// The conductor's preferences as the gateway's user preferences name them: reading them with
// their acceptance rules, and writing one back.
import { isObject, oneOf } from "../json";
import { pageRequest } from "../api/page-request";
import type { ConductorPreferences } from "./conductor-types";

/** The gateway's preference key of each conductor store field. */
export const PREF_KEY_TO_STORE = {
  conductorEnabled: "enabled",
  conductorMode: "mode",
  conductorCostThresholdCents: "costThresholdCents",
  conductorBackgroundEstimation: "backgroundEstimation",
  conductorAutoDetectEnabled: "autoDetectEnabled",
  conductorSessionCapCents: "sessionCapCents",
  conductorDailyCapCents: "dailyCapCents",
  conductorHardCapBehavior: "hardCapBehavior",
  guardianMode: "guardianMode",
  guardianBlockHighRisk: "guardianBlockHighRisk",
} as const satisfies Record<string, keyof ConductorPreferences>;

export type ConductorPrefKey = keyof typeof PREF_KEY_TO_STORE;

/** One preference as the gateway stores it, by its key. */
export type ConductorPrefsPayload = {
  [K in ConductorPrefKey]: ConductorPreferences[(typeof PREF_KEY_TO_STORE)[K]];
};

export const PREFERENCES_PATH = "/api/user/preferences";

const oneOfWords =
  <T extends string>(...words: T[]) =>
  (value: unknown) =>
    oneOf(words, value);

const flag = (value: unknown) => (typeof value === "boolean" ? value : undefined);

const finite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

/** A cap is null (uncapped) or a finite amount of at least 0, kept as whole cents. */
const cap = (value: unknown): number | null | undefined =>
  value === null ? null : finite(value) && value >= 0 ? Math.floor(value) : undefined;

/** How a stored value is accepted when read: the value to keep, or undefined to ignore it. */
const ACCEPT: {
  [K in ConductorPrefKey]: (value: unknown) => ConductorPrefsPayload[K] | undefined;
} = {
  conductorEnabled: flag,
  conductorMode: oneOfWords("pilot", "pro", "off"),
  conductorCostThresholdCents: (value) =>
    finite(value) ? Math.max(0, Math.floor(value)) : undefined,
  conductorBackgroundEstimation: flag,
  conductorAutoDetectEnabled: flag,
  conductorSessionCapCents: cap,
  conductorDailyCapCents: cap,
  conductorHardCapBehavior: oneOfWords("warn", "block"),
  guardianMode: oneOfWords("off", "rules-only", "rules+ai"),
  guardianBlockHighRisk: flag,
};

/**
 * The store patch a preferences answer holds: its `data` member when that is truthy, else the
 * body itself; each key that passes its rule, the others ignored. Null for a body that is not
 * an object.
 */
export function readConductorPreferences(body: unknown): Partial<ConductorPreferences> | null {
  const source = isObject(body) && body.data ? body.data : body;
  if (!isObject(source)) return null;
  const patch: Record<string, unknown> = {};
  for (const key of Object.keys(PREF_KEY_TO_STORE) as ConductorPrefKey[]) {
    if (!Object.hasOwn(source, key)) continue;
    const value = ACCEPT[key](source[key]);
    if (value !== undefined) patch[PREF_KEY_TO_STORE[key]] = value;
  }
  return patch;
}

/** The account's conductor preferences; null when the gateway answers anything but them. */
export async function fetchConductorPreferences(
  gatewayUrl: string,
  token: string,
  signal?: AbortSignal,
): Promise<Partial<ConductorPreferences> | null> {
  const answer = await pageRequest(gatewayUrl, PREFERENCES_PATH, { token, signal });
  return answer.ok ? readConductorPreferences(answer.body) : null;
}

/** Stores one preference at the gateway; throws on any failure. */
export async function saveConductorPreference<K extends ConductorPrefKey>(
  gatewayUrl: string,
  token: string,
  key: K,
  value: ConductorPrefsPayload[K],
): Promise<void> {
  const answer = await pageRequest(gatewayUrl, PREFERENCES_PATH, {
    method: "PUT",
    token,
    body: { [key]: value },
  });
  if (!answer.ok) {
    throw new Error(`Failed to persist conductor preferences: HTTP ${String(answer.status)}`);
  }
}
