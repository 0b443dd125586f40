// The account's usage summary and billing-portal address: inside the desktop shell through the
// core's commands, in a plain browser with the page's own requests. The access token is the
// signed-in session's.
import { isDesktopShell } from "../lib/native";
import { isObject } from "../lib/json";
import { callNative, envelopeError } from "../lib/api/api-error";
import * as native from "../lib/api/native-commands";
import { pageRequest, type PageAnswer } from "../lib/api/page-request";
import { useAuthStore } from "../stores/auth-store";

export interface UsagePlan {
  code?: string;
  name?: string;
  status?: string;
  priceCents?: number;
  yearlyPriceCents?: number | null;
  currency?: string;
  interval?: string;
}

export interface UsageSummary {
  period?: { start?: string; end?: string };
  usage?: {
    tokensIn?: number;
    tokensOut?: number;
    aiRequests?: number;
    costCents?: number;
    wsMinutes?: number;
    storageMB?: number;
    providers?: Record<string, unknown>;
  };
  limits?: {
    tokensPerMonth?: number;
    aiRequestsPerDay?: number;
    wsMinutesPerMonth?: number;
    maxDevices?: number;
    storageMB?: number;
  };
  plan?: UsagePlan;
}

export const SIGN_IN_FOR_USAGE_TEXT = "Sign in to view usage.";
export const USAGE_FAILURE_TEXT = "Could not load usage";

const USAGE_PATH = "/api/usage/summary";
const USAGE_FALLBACK_PATH = "/api/billing/usage/summary";
const PORTAL_PATH = "/api/billing/portal";

function accessToken(): string {
  const token = useAuthStore.getState().accessToken;
  if (token === null || token === "") throw new Error(SIGN_IN_FOR_USAGE_TEXT);
  return token;
}

/**
 * A command's answer: a successful envelope gives its data, a failed one its error's message,
 * anything else is the answer itself.
 */
export function unwrapCommandAnswer(answer: unknown): unknown {
  if (!isObject(answer) || typeof answer.success !== "boolean") return answer;
  if (answer.success) return answer.data;
  const error = isObject(answer.error) ? answer.error : {};
  const message = typeof error.message === "string" && error.message !== "" ? error.message : "";
  throw new Error(message === "" ? USAGE_FAILURE_TEXT : message);
}

/** A page request's answer: an HTTP failure with its envelope's message, else as a command's. */
export function unwrapPageAnswer(answer: PageAnswer): unknown {
  if (!answer.ok) throw envelopeError(answer.status, answer.body);
  const body = answer.body;
  return isObject(body) && body.success === true ? body.data : body;
}

/** The browser's own failure to reach the server ("Failed to fetch"), not an HTTP answer. */
function isNetworkFailure(error: unknown): boolean {
  return error instanceof TypeError;
}

export async function fetchUsageSummary(gatewayUrl: string): Promise<UsageSummary> {
  const token = accessToken();
  if (isDesktopShell()) {
    const answer = await callNative(() => native.usageSummary(gatewayUrl, token));
    return unwrapCommandAnswer(answer) ?? {};
  }
  let answer: PageAnswer;
  try {
    answer = await pageRequest(gatewayUrl, USAGE_PATH, { token });
  } catch (error) {
    if (!isNetworkFailure(error)) throw error;
    answer = await pageRequest(gatewayUrl, USAGE_FALLBACK_PATH, { token });
  }
  return unwrapPageAnswer(answer) ?? {};
}

/** The billing portal's address as the gateway gives it; empty when it gives none. */
export async function fetchBillingPortalUrl(gatewayUrl: string): Promise<{ url: string }> {
  const token = accessToken();
  const data = isDesktopShell()
    ? unwrapCommandAnswer(await callNative(() => native.billingPortal(gatewayUrl, token)))
    : unwrapPageAnswer(await pageRequest(gatewayUrl, PORTAL_PATH, { token }));
  return { url: isObject(data) && typeof data.url === "string" ? data.url : "" };
}
