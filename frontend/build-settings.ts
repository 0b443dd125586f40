// Build-time settings of the page, read from the environment when Vite builds it. Values are
// trimmed and an empty one counts as absent.
//
//   QUORVANTEL_GATEWAY_URL           gateway base address (http or https); the WebSocket address
//                                    is derived from it (ws or wss, path "/ws") unless given too
//   QUORVANTEL_GATEWAY_WS_URL        gateway WebSocket address
//   QUORVANTEL_UPDATE_MANIFEST_URL   address of the update manifest
//   QUORVANTEL_DASHBOARD_URL         the product's web dashboard (plans and billing pages); http
//                                    or https, https://quorvantel.com by default
//   QUORVANTEL_CRASH_REPORT_DSN      crash-report address; empty in the shipped build
//   QUORVANTEL_CRASH_REPORT_RELEASE  release name reported with crashes

export const PRODUCTION_GATEWAY_HTTP = "https://gateway.quorvantel.com";
export const PRODUCTION_GATEWAY_WS = "wss://gateway.quorvantel.com/ws";
export const PRODUCTION_UPDATE_MANIFEST_URL = "https://releases.quorvantel.com/desktop/latest.json";
export const PRODUCTION_DASHBOARD_URL = "https://quorvantel.com";
export const DEFAULT_CRASH_REPORT_RELEASE = "quorvantel-desktop@0.1.0";

export interface BuildSettings {
  gatewayHttp: string;
  gatewayWs: string;
  updateManifestUrl: string;
  dashboardUrl: string;
  isDevGateway: boolean;
  crashReportDsn: string;
  crashReportRelease: string;
}

type Environment = Record<string, string | undefined>;

function setting(env: Environment, name: string): string | undefined {
  const value = env[name]?.trim();
  return value === undefined || value === "" ? undefined : value;
}

/** An http or https address without its trailing slashes; anything else stops the build. */
function webAddress(name: string, address: string): string {
  const url = new URL(address);
  if (url.protocol !== "http:" && url.protocol !== "https:") {
    throw new Error(`${name} must be an http or https address, not ${address}`);
  }
  return address.replace(/\/+$/, "");
}

/** The WebSocket address of a gateway base address: same host, ws/wss, path "/ws". */
export function gatewayWsFromHttp(http: string): string {
  const url = new URL(http);
  if (url.protocol !== "http:" && url.protocol !== "https:") {
    throw new Error(`QUORVANTEL_GATEWAY_URL must be an http or https address, not ${http}`);
  }
  url.protocol = url.protocol === "https:" ? "wss:" : "ws:";
  url.pathname = `${url.pathname.replace(/\/+$/, "")}/ws`;
  url.search = "";
  url.hash = "";
  return url.toString();
}

export function readBuildSettings(env: Environment): BuildSettings {
  const http = setting(env, "QUORVANTEL_GATEWAY_URL")?.replace(/\/+$/, "");
  const gatewayHttp = http ?? PRODUCTION_GATEWAY_HTTP;
  const explicitWs = setting(env, "QUORVANTEL_GATEWAY_WS_URL");
  const gatewayWs =
    explicitWs ?? (http === undefined ? PRODUCTION_GATEWAY_WS : gatewayWsFromHttp(http));
  return {
    gatewayHttp,
    gatewayWs,
    updateManifestUrl:
      setting(env, "QUORVANTEL_UPDATE_MANIFEST_URL") ?? PRODUCTION_UPDATE_MANIFEST_URL,
    dashboardUrl: webAddress(
      "QUORVANTEL_DASHBOARD_URL",
      setting(env, "QUORVANTEL_DASHBOARD_URL") ?? PRODUCTION_DASHBOARD_URL,
    ),
    isDevGateway: gatewayHttp !== PRODUCTION_GATEWAY_HTTP || gatewayWs !== PRODUCTION_GATEWAY_WS,
    crashReportDsn: setting(env, "QUORVANTEL_CRASH_REPORT_DSN") ?? "",
    crashReportRelease:
      setting(env, "QUORVANTEL_CRASH_REPORT_RELEASE") ?? DEFAULT_CRASH_REPORT_RELEASE,
  };
}

/** The file of the built page that names the origins its policy lets it connect to. */
export const CONNECT_SOURCES_FILE = "connect-src.txt";

/**
 * The origins the page itself connects to: the configured gateway (REST and WebSocket) and the
 * release host of the update check; the packaged policy admits these and nothing broader.
 */
export function connectSources(settings: BuildSettings): string[] {
  const origins = [settings.gatewayHttp, settings.gatewayWs, settings.updateManifestUrl].map(
    (address) => new URL(address).origin,
  );
  return [...new Set(origins)];
}

/** Vite `define` entries: each setting becomes a global constant of the page. */
export function buildDefines(settings: BuildSettings): Record<string, string> {
  return {
    __QV_GATEWAY_HTTP__: JSON.stringify(settings.gatewayHttp),
    __QV_GATEWAY_WS__: JSON.stringify(settings.gatewayWs),
    __QV_PRODUCTION_GATEWAY_HOST__: JSON.stringify(new URL(PRODUCTION_GATEWAY_HTTP).host),
    __QV_UPDATE_MANIFEST_URL__: JSON.stringify(settings.updateManifestUrl),
    __QV_DASHBOARD_URL__: JSON.stringify(settings.dashboardUrl),
    __QV_IS_DEV_GATEWAY__: JSON.stringify(settings.isDevGateway),
    __QV_CRASH_REPORT_DSN__: JSON.stringify(settings.crashReportDsn),
    __QV_CRASH_REPORT_RELEASE__: JSON.stringify(settings.crashReportRelease),
  };
}
