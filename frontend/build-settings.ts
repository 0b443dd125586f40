// Build-time settings of the page, read from the environment when Vite builds it. Values are
// trimmed and an empty one counts as absent.
//
//   QUORVANTEL_GATEWAY_URL           gateway base address (http or https); the WebSocket address
//                                    is derived from it (ws or wss, path "/ws") unless given too
//   QUORVANTEL_GATEWAY_WS_URL        gateway WebSocket address
//   QUORVANTEL_UPDATE_MANIFEST_URL   address of the update manifest
//   QUORVANTEL_CRASH_REPORT_DSN      crash-report address; empty in the shipped build
//   QUORVANTEL_CRASH_REPORT_RELEASE  release name reported with crashes

export const PRODUCTION_GATEWAY_HTTP = "https://gateway.quorvantel.com";
export const PRODUCTION_GATEWAY_WS = "wss://gateway.quorvantel.com/ws";
export const PRODUCTION_UPDATE_MANIFEST_URL = "https://releases.quorvantel.com/desktop/latest.json";
export const DEFAULT_CRASH_REPORT_RELEASE = "quorvantel-desktop@0.1.0";

/**
 * What a build with the gateway override adds to the content security policy's connect-src, so
 * the page can reach a gateway on the loopback interface. Release builds never add it.
 */
export const DEV_GATEWAY_CONNECT_SOURCES = ["http://127.0.0.1:*", "ws://127.0.0.1:*"] as const;

export interface BuildSettings {
  gatewayHttp: string;
  gatewayWs: string;
  updateManifestUrl: string;
  isDevGateway: boolean;
  crashReportDsn: string;
  crashReportRelease: string;
}

type Environment = Record<string, string | undefined>;

function setting(env: Environment, name: string): string | undefined {
  const value = env[name]?.trim();
  return value === undefined || value === "" ? undefined : value;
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
    isDevGateway: gatewayHttp !== PRODUCTION_GATEWAY_HTTP || gatewayWs !== PRODUCTION_GATEWAY_WS,
    crashReportDsn: setting(env, "QUORVANTEL_CRASH_REPORT_DSN") ?? "",
    crashReportRelease:
      setting(env, "QUORVANTEL_CRASH_REPORT_RELEASE") ?? DEFAULT_CRASH_REPORT_RELEASE,
  };
}

/** The page's connect-src additions for a build with these settings. */
export function extraConnectSources(settings: BuildSettings): readonly string[] {
  return settings.isDevGateway ? DEV_GATEWAY_CONNECT_SOURCES : [];
}

/** Vite `define` entries: each setting becomes a global constant of the page. */
export function buildDefines(settings: BuildSettings): Record<string, string> {
  return {
    __QV_GATEWAY_HTTP__: JSON.stringify(settings.gatewayHttp),
    __QV_GATEWAY_WS__: JSON.stringify(settings.gatewayWs),
    __QV_UPDATE_MANIFEST_URL__: JSON.stringify(settings.updateManifestUrl),
    __QV_IS_DEV_GATEWAY__: JSON.stringify(settings.isDevGateway),
    __QV_CRASH_REPORT_DSN__: JSON.stringify(settings.crashReportDsn),
    __QV_CRASH_REPORT_RELEASE__: JSON.stringify(settings.crashReportRelease),
  };
}
