// The gateway's user preferences, kept per account: the AI choice, the interface language and
// the Cost Conductor's and guardian's settings. Every accepted write is recorded, so tests can
// see how many requests a change made and what each one held.
import { DEMO_ACCOUNT } from "./demo-account.js";
import type { JsonObject } from "./json.js";

const texts = ["aiProvider", "aiModel", "usageMode", "language"] as const;
const flags = [
  "conductorEnabled",
  "conductorBackgroundEstimation",
  "conductorAutoDetectEnabled",
  "guardianBlockHighRisk",
] as const;
const choices: Record<string, readonly string[]> = {
  conductorMode: ["pilot", "pro", "off"],
  conductorHardCapBehavior: ["warn", "block"],
  guardianMode: ["off", "rules-only", "rules+ai"],
};
const amounts = ["conductorCostThresholdCents"] as const;
const caps = ["conductorSessionCapCents", "conductorDailyCapCents"] as const;

const isAmount = (value: unknown) =>
  typeof value === "number" && Number.isInteger(value) && value >= 0;

/** Whether the gateway keeps this value for this key; unknown keys are not kept. */
export function acceptsPreference(key: string, value: unknown): boolean {
  if ((texts as readonly string[]).includes(key)) return typeof value === "string";
  if ((flags as readonly string[]).includes(key)) return typeof value === "boolean";
  if (Object.hasOwn(choices, key)) return choices[key]?.includes(value as string) === true;
  if ((amounts as readonly string[]).includes(key)) return isAmount(value);
  if ((caps as readonly string[]).includes(key)) return value === null || isAmount(value);
  return false;
}

/** What every account starts with. */
const BASE_PREFERENCES: JsonObject = {
  aiProvider: "openai",
  aiModel: "gpt-4.1",
  usageMode: "SAAS",
};

/**
 * The demo account uses the Cost Conductor, so that the demo shows its estimates and savings;
 * every other account starts without conductor settings (the desktop's defaults: off).
 */
export const DEMO_CONDUCTOR_PREFERENCES: JsonObject = {
  conductorEnabled: true,
  conductorMode: "pilot",
  conductorCostThresholdCents: 50,
  conductorBackgroundEstimation: true,
  conductorSessionCapCents: 500,
  conductorDailyCapCents: null,
  conductorHardCapBehavior: "warn",
};

export interface PreferenceWrite {
  account: string;
  body: JsonObject;
}

export class PreferenceBook {
  readonly #byAccount = new Map<string, JsonObject>();
  /** Every accepted write, in order. */
  readonly writes: PreferenceWrite[] = [];

  constructor() {
    this.#byAccount.set(DEMO_ACCOUNT.email, {
      ...BASE_PREFERENCES,
      ...DEMO_CONDUCTOR_PREFERENCES,
    });
  }

  /** A copy of the account's preferences. */
  of(account: string): JsonObject {
    return { ...(this.#byAccount.get(account) ?? BASE_PREFERENCES) };
  }

  /** Keeps the members it accepts and ignores the others; records the write as it came. */
  write(account: string, body: JsonObject): void {
    const kept = Object.entries(body).filter(([key, value]) => acceptsPreference(key, value));
    this.#byAccount.set(account, { ...this.of(account), ...Object.fromEntries(kept) });
    this.writes.push({ account, body: { ...body } });
  }
}
