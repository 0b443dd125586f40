export { startFakeGateway, WS_PATH, type FakeGateway, type FakeGatewayOptions } from "./gateway.js";
export type { OutgoingFrame, RecordedFrame } from "./frames.js";
export type { RouteHandler, RouteReply, RouteRequest } from "./routes.js";
export type { FrameMatch, ScriptRule } from "./script.js";
export {
  DEMO_ACCESS_TOKEN,
  installAccountRoutes,
  type AccountRoutesOptions,
} from "./account-routes.js";
