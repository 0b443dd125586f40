// The account notices the gateway sends about billing, quota, cost and the slow queue: what the
// user sees for each, and whether it also becomes the session's error line.
import { msg } from "@lingui/core/macro";
import { i18n } from "../i18n/catalog";
import { readOptionalString, type GatewayRecord } from "./gateway-record";

export interface AccountNotice {
  variant: "error" | "info";
  text: string;
  /** Also shown as the connection's error line. */
  setsError: boolean;
}

function numberField(record: GatewayRecord, key: string): number | null {
  const value = record[key];
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function dollars(cents: number): string {
  return `$${(cents / 100).toFixed(2)}`;
}

function costWarning(record: GatewayRecord): string {
  const used = numberField(record, "usedCents");
  const cap = numberField(record, "capCents");
  if (used === null || cap === null) {
    return i18n._(msg`Daily AI cost cap warning: you are near today's usage cap.`);
  }
  const percentage = numberField(record, "percentage") ?? (cap > 0 ? (used / cap) * 100 : null);
  const percent = percentage === null ? 80 : Math.round(percentage);
  const usedText = dollars(used);
  const capText = dollars(cap);
  return i18n._(msg`Daily AI cost cap warning: ${usedText} of ${capText} used (${percent}%).`);
}

function queuePosition(record: GatewayRecord): string | null {
  const position = numberField(record, "position");
  const wait = numberField(record, "estimatedWaitSeconds");
  if (position === null || position <= 0 || wait === 0) return null;
  return wait === null
    ? i18n._(msg`Your request is in the slow queue (position ${position}).`)
    : i18n._(msg`Your request is in the slow queue (position ${position}, ~${wait}s wait).`);
}

/** The notice of an account message, or null when it shows nothing. */
export function accountNoticeFor(type: string, record: GatewayRecord): AccountNotice | null {
  switch (type) {
    case "balance_error": {
      const text =
        readOptionalString(record, "message") ??
        readOptionalString(record, "error") ??
        "Billing check failed. Please review your plan or balance.";
      return { variant: "error", text, setsError: true };
    }
    case "balance_warning": {
      const text =
        readOptionalString(record, "message") ??
        i18n._(msg`Your Quorvantel balance is running low.`);
      return { variant: "info", text, setsError: false };
    }
    case "quota.exhausted": {
      const reason =
        readOptionalString(record, "reason") ?? i18n._(msg`No fast requests remaining.`);
      const text = i18n._(msg`${reason} Upgrade your plan or buy a request pack to continue.`);
      return { variant: "error", text, setsError: true };
    }
    case "cost.warning":
      return { variant: "info", text: costWarning(record), setsError: false };
    case "queue.position": {
      const text = queuePosition(record);
      return text === null ? null : { variant: "info", text, setsError: false };
    }
    default:
      return null;
  }
}
