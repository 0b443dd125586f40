// The product's web dashboard and opening addresses in the system browser. Only http and https
// addresses are ever opened: a portal address the gateway sends is checked before it is used,
// also for the page's own new-window fallback, which the opener's scheme list does not cover.
import { DASHBOARD_URL } from "../../config/build-constants";
import { openUrl } from "../native/opener";

export const DASHBOARD_PLANS_PATH = "/dashboard/plans";
export const DASHBOARD_BILLING_PATH = "/dashboard/billing";

export function dashboardPage(path: string, base: string = DASHBOARD_URL): string {
  return `${base.replace(/\/+$/, "")}${path}`;
}

/** The address when it is an absolute http or https URL (normalised), else null. */
export function webAddress(address: unknown): string | null {
  if (typeof address !== "string" || address.trim() === "") return null;
  try {
    const url = new URL(address.trim());
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch {
    // Not an address: nothing is opened.
    return null;
  }
}

/** Where "Manage subscription" leads: the portal when its address is safe, else billing. */
export function portalTarget(address: unknown, base: string = DASHBOARD_URL): string {
  return webAddress(address) ?? dashboardPage(DASHBOARD_BILLING_PATH, base);
}

/**
 * Opens a web address in the system browser through the shell's opener; when that fails, as a
 * new window without opener or referrer. Anything but http or https is not opened at all.
 * Answers whether the address was handed on.
 */
export async function openWebAddress(address: string): Promise<boolean> {
  const safe = webAddress(address);
  if (safe === null) return false;
  try {
    await openUrl(safe);
  } catch {
    // The system opener failed: a new browser window instead.
    try {
      window.open(safe, "_blank", "noopener,noreferrer");
    } catch {
      // The caller reports a page that could not be opened.
      return false;
    }
  }
  return true;
}
