export type { AccountUser } from "./account-user.js";
export type { GatewayFrame } from "./gateway-frame.js";
export * from "./gateway-catalogue.js";
export * from "./gateway-session.js";
export * from "./registration-countries.js";
