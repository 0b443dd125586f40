// The page's build-time constants (set by vite.config.ts from the environment, see
// build-settings.ts).

declare const __QV_GATEWAY_HTTP__: string;
declare const __QV_GATEWAY_WS__: string;
declare const __QV_PRODUCTION_GATEWAY_HOST__: string;
declare const __QV_UPDATE_MANIFEST_URL__: string;
declare const __QV_DASHBOARD_URL__: string;
declare const __QV_IS_DEV_GATEWAY__: boolean;
declare const __QV_CRASH_REPORT_DSN__: string;
declare const __QV_CRASH_REPORT_RELEASE__: string;

/** Gateway base address: the `gatewayUrl` of every REST command and request. */
export const GATEWAY_HTTP: string = __QV_GATEWAY_HTTP__;
/** Gateway WebSocket address (path "/ws"), the address of `ws_connect`. */
export const GATEWAY_WS: string = __QV_GATEWAY_WS__;
/** The production gateway's host name, named when a gateway cannot be reached. */
export const PRODUCTION_GATEWAY_HOST: string = __QV_PRODUCTION_GATEWAY_HOST__;
/** The running version: the client version of the gateway hello and of the update check. */
export const APP_VERSION = "0.1.20";
/** True when either gateway address differs from its production default. */
export const IS_DEV_GATEWAY: boolean = __QV_IS_DEV_GATEWAY__;
export const UPDATE_MANIFEST_URL: string = __QV_UPDATE_MANIFEST_URL__;
/** The product's web dashboard (http or https, no trailing slash): its plans and billing pages. */
export const DASHBOARD_URL: string = __QV_DASHBOARD_URL__;
/** Empty in the shipped build: the crash reporter then never starts. */
export const CRASH_REPORT_DSN: string = __QV_CRASH_REPORT_DSN__;
export const CRASH_REPORT_RELEASE: string = __QV_CRASH_REPORT_RELEASE__;
