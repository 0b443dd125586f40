// The plan and usage figures of the settings page, as texts: plan name and price, counts, the
// share of the monthly token allowance used.
import type { AccountUser as User } from "@quorvantel/shared";
import type { UsagePlan, UsageSummary } from "../../gateway/usage-api";

const PLAN_NAMES: Record<string, string> = {
  FREE: "Free",
  TRIAL: "Trial",
  PRO: "Pro",
  TEAM: "Team",
  ENTERPRISE: "Enterprise",
};

function nonEmpty(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** Free and trial plans (and no plan at all) have nothing to manage, only to upgrade. */
export function isFreePlan(code: string | null | undefined): boolean {
  if (code === null || code === undefined) return true;
  const normalised = code.trim().toUpperCase();
  return normalised === "" || normalised === "FREE" || normalised === "TRIAL";
}

/** The summary's plan code, else the account's, else "FREE". */
export function planCodeOf(summary: UsageSummary | undefined, user: User | null): string {
  return (
    nonEmpty(summary?.plan?.code) ?? nonEmpty(user?.planCode) ?? nonEmpty(user?.plan) ?? "FREE"
  );
}

export function planNameOf(summary: UsageSummary | undefined, code: string | undefined): string {
  const name = nonEmpty(summary?.plan?.name);
  if (name !== undefined) return name;
  if (code === undefined) return "Free";
  return PLAN_NAMES[code.trim().toUpperCase()] ?? code;
}

function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** An amount of money in the locale; a currency Intl does not know shows as "12.34 XYZ". */
export function formatMoney(cents: number, currency: string, locale: string | undefined): string {
  const digits = cents % 100 === 0 ? 0 : 2;
  try {
    return new Intl.NumberFormat(locale, {
      style: "currency",
      currency,
      minimumFractionDigits: digits,
      maximumFractionDigits: digits,
    }).format(cents / 100);
  } catch {
    // A currency code the locale data does not know: plain figures and the code.
    return `${(cents / 100).toFixed(2)} ${currency}`;
  }
}

function intervalSuffix(interval: unknown): string {
  const normalised = (nonEmpty(interval) ?? "MONTHLY").toUpperCase();
  if (normalised === "YEARLY" || normalised === "ANNUAL") return "/yr";
  if (normalised === "MONTHLY") return "/mo";
  return "";
}

/** "$20/mo", "Free", or "See billing" for a paid plan whose price the gateway did not give. */
export function planPriceText(
  plan: UsagePlan | undefined,
  planCode: string,
  locale: string | undefined,
): string {
  const cents = plan?.priceCents;
  if (!isNumber(cents)) return isFreePlan(planCode) ? "Free" : "See billing";
  if (cents <= 0) return "Free";
  const currency = (nonEmpty(plan?.currency) ?? "USD").toUpperCase();
  return `${formatMoney(cents, currency, locale)}${intervalSuffix(plan?.interval)}`;
}

export type TokenTone = "normal" | "amber" | "red";

export interface TokenShare {
  /** Percent of the monthly allowance, clamped to 0..100. */
  percent: number;
  tone: TokenTone;
}

/** The share of the monthly token allowance used; null without an allowance or any use. */
export function tokenShare(summary: UsageSummary | undefined): TokenShare | null {
  const limit = summary?.limits?.tokensPerMonth;
  const used = countOf(summary?.usage?.tokensIn) + countOf(summary?.usage?.tokensOut);
  if (!isNumber(limit) || limit <= 0 || used <= 0) return null;
  const percent = Math.min(100, Math.max(0, (used / limit) * 100));
  return { percent, tone: percent >= 90 ? "red" : percent >= 75 ? "amber" : "normal" };
}

/** A count the gateway may leave out: 0 then. */
export function countOf(value: unknown): number {
  return isNumber(value) ? value : 0;
}

export function formatCount(value: number, locale: string | undefined): string {
  return new Intl.NumberFormat(locale).format(value);
}

/** The period end in the locale's date format; null when it is not a date. */
export function renewalDate(end: unknown, locale: string | undefined): string | null {
  if (typeof end !== "string" || end === "") return null;
  const date = new Date(end);
  return Number.isNaN(date.getTime()) ? null : date.toLocaleDateString(locale);
}
