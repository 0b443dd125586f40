export type { GatewayFrame } from "./gateway-frame.js";
