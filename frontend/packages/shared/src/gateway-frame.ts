/**
 * One message on the gateway WebSocket: a JSON object whose `type` names the
 * message. Each message's own fields travel in `data`.
 */
export interface GatewayFrame {
  type: string;
  data?: unknown;
}
