import type { RouteReply } from "./routes.js";

/** The demo account's usage this period, on the Pro plan at $20 a month. */
export const DEMO_USAGE_SUMMARY = {
  period: { start: "2026-12-01T00:00:00Z", end: "2026-12-31T23:59:59Z" },
  usage: { tokensIn: 120500, tokensOut: 48200, aiRequests: 312, costCents: 415 },
  limits: { tokensPerMonth: 2000000, aiRequestsPerDay: 500, maxDevices: 3 },
  plan: { code: "pro", name: "Pro", status: "active", priceCents: 2000, currency: "USD" },
};

export const DEMO_PORTAL_URL = "https://billing.example.test/portal/demo";

/**
 * How the usage route answers: inside the gateway's envelope, as the bare summary, or with an
 * error envelope of the given status, code and message.
 */
export type UsageAnswer =
  "envelope" | "bare" | { error: { status: number; code: string; message: string } };

/** What the usage and billing-portal routes answer; a test changes it between requests. */
export class BillingAnswers {
  usage: UsageAnswer = "envelope";
  summary: unknown = DEMO_USAGE_SUMMARY;
  /** The portal's address as the gateway sends it: any text, safe or not. */
  portalUrl = DEMO_PORTAL_URL;

  usageReply(): RouteReply {
    if (this.usage === "bare") return { body: this.summary };
    if (this.usage === "envelope") return { body: { success: true, data: this.summary } };
    const { status, code, message } = this.usage.error;
    return { status, body: { success: false, error: { code, message } } };
  }

  portalReply(): RouteReply {
    return { body: { url: this.portalUrl } };
  }
}
