import { describe, expect, it } from "vitest";
import type { User } from "../../stores/auth-store";
import {
  isFreePlan,
  planCodeOf,
  planNameOf,
  planPriceText,
  renewalDate,
  tokenShare,
} from "./plan-figures";
import type { UsagePlan, UsageSummary } from "../../gateway/usage-api";

const user = (plan: string, planCode = ""): User => ({
  id: "u",
  email: "u@example.test",
  name: "U",
  role: "user",
  plan,
  planCode,
});

describe("plan price", () => {
  it.each<[string, UsagePlan | undefined, string, string]>([
    [
      "2000 usd monthly",
      { priceCents: 2000, currency: "usd", interval: "monthly" },
      "PRO",
      "$20/mo",
    ],
    ["1999 with two decimals", { priceCents: 1999, currency: "USD" }, "PRO", "$19.99/mo"],
    ["a yearly price", { priceCents: 19200, interval: "yearly" }, "PRO", "$192/yr"],
    ["an annual price", { priceCents: 19250, interval: "Annual" }, "PRO", "$192.50/yr"],
    ["another interval", { priceCents: 500, interval: "weekly" }, "PRO", "$5"],
    ["euros", { priceCents: 1500, currency: "eur" }, "PRO", "€15/mo"],
    ["no price with PRO", { code: "PRO" }, "PRO", "See billing"],
    ["no plan at all with PRO", undefined, "PRO", "See billing"],
    ["no price with trial", {}, "trial", "Free"],
    ["no price with TRIAL", {}, " TRIAL ", "Free"],
    ["a price of 0", { priceCents: 0 }, "PRO", "Free"],
    ["a negative price", { priceCents: -100 }, "PRO", "Free"],
    ["a price that is a text", { priceCents: "2000" as unknown as number }, "PRO", "See billing"],
    [
      "a currency Intl refuses",
      { priceCents: 1234, currency: "not-a-code" },
      "PRO",
      "12.34 NOT-A-CODE/mo",
    ],
    [
      "a whole amount in a refused currency",
      { priceCents: 2000, currency: "$$" },
      "PRO",
      "20.00 $$/mo",
    ],
  ])("%s", (_name, plan, code, text) => {
    expect(planPriceText(plan, code, "en-US")).toBe(text);
  });
});

describe("plan code and name", () => {
  it.each<[string, UsageSummary | undefined, User | null, string, string]>([
    [
      "the summary's plan",
      { plan: { code: "pro", name: "Pro Plus" } },
      user("team"),
      "pro",
      "Pro Plus",
    ],
    ["the account's code without a summary name", { plan: {} }, user("x", "team"), "team", "Team"],
    ["the account's plan when no code", {}, user("enterprise"), "enterprise", "Enterprise"],
    ["an unknown code unchanged", { plan: { code: "Scale" } }, null, "Scale", "Scale"],
    ["nothing at all", undefined, null, "FREE", "Free"],
    ["a trial", { plan: { code: "trial" } }, null, "trial", "Trial"],
  ])("%s", (_name, summary, account, code, name) => {
    expect(planCodeOf(summary, account)).toBe(code);
    expect(planNameOf(summary, planCodeOf(summary, account))).toBe(name);
  });

  it.each([
    [undefined, true],
    [null, true],
    ["", true],
    ["  free ", true],
    ["Trial", true],
    ["pro", false],
    ["team", false],
  ])("isFreePlan(%j) is %j", (code, free) => {
    expect(isFreePlan(code)).toBe(free);
  });
});

describe("token share", () => {
  const summary = (tokensIn: number, tokensOut: number, tokensPerMonth?: number): UsageSummary => ({
    usage: { tokensIn, tokensOut },
    limits: tokensPerMonth === undefined ? {} : { tokensPerMonth },
  });

  it.each<[string, UsageSummary, { percent: number; tone: string } | null]>([
    ["7,500 of 10,000", summary(5000, 2500, 10000), { percent: 75, tone: "amber" }],
    ["9,000 of 10,000", summary(9000, 0, 10000), { percent: 90, tone: "red" }],
    ["12,000 of 10,000", summary(6000, 6000, 10000), { percent: 100, tone: "red" }],
    ["7,499 of 10,000", summary(7499, 0, 10000), { percent: 74.99, tone: "normal" }],
    ["nothing used", summary(0, 0, 10000), null],
    ["no allowance", summary(10, 0), null],
    ["an allowance of 0", summary(10, 0, 0), null],
  ])("%s", (_name, given, share) => {
    expect(tokenShare(given)).toEqual(share);
  });
});

describe("renewal date", () => {
  it.each([
    ["2026-12-31T12:00:00Z", "12/31/2026"],
    ["not a date", null],
    ["", null],
    [42, null],
  ])("%j reads %j", (end, text) => {
    expect(renewalDate(end, "en-US")).toBe(text);
  });
});
