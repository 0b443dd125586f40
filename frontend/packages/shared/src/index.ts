export type { GatewayFrame } from "./gateway-frame.js";
export * from "./gateway-catalogue.js";
export * from "./gateway-session.js";
export * from "./registration-countries.js";
export * from "./tool-catalog.js";
export * from "./tool-support.js";
export * from "./tool-policy.js";
export * from "./approval-policy.js";
