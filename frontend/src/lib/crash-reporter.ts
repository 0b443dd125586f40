// The crash reporter's interface. It may start only in a production build without the gateway
// override and with a crash-report address. The shipped build has no address and carries no
// crash-report client, so the reporter never runs and every call below does nothing.
import { CRASH_REPORT_DSN, IS_DEV_GATEWAY } from "../config/build-constants";

export type BreadcrumbLevel = "debug" | "info" | "warning" | "error";

/** What a crash-report service client has to offer once one is built in. */
interface CrashReportClient {
  capture(error: unknown, extra: Record<string, unknown>, tags: Record<string, string>): void;
  breadcrumb(entry: {
    category: string;
    message: string;
    data?: Record<string, unknown>;
    level: BreadcrumbLevel;
  }): void;
}

let startAttempted = false;
const client: CrashReportClient | null = null;

/** Starts the reporter at most once, when this build is allowed to. */
export function startCrashReporter(): void {
  if (startAttempted) return;
  startAttempted = true;
  if (!import.meta.env.PROD || IS_DEV_GATEWAY || CRASH_REPORT_DSN === "") return;
  console.warn("crash reporting is configured, but this build has no crash-report client");
}

export function isCrashReporterRunning(): boolean {
  return client !== null;
}

/** Reports an error with extra context; nothing happens while the reporter is not running. */
export function captureDesktopException(error: unknown, context?: Record<string, unknown>): void {
  client?.capture(error, { ...context }, { surface: "desktop" });
}

/** Leaves a trail entry in the "desktop" category; nothing while the reporter is not running. */
export function addDesktopBreadcrumb(
  message: string,
  data?: Record<string, unknown>,
  level: BreadcrumbLevel = "info",
): void {
  client?.breadcrumb({ category: "desktop", message, data, level });
}
