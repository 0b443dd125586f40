// Plans and cascade flows take their places in the gateway dispatch, and each connection gets a
// snapshot client that puts the running plan and flow back after a reconnect.
import { registerGatewayHandler } from "../handler-registry";
import { setSessionSnapshotClientFactory } from "../snapshot-client";
import { handleCascadeMessage } from "./cascade-messages";
import { handlePlanMessage } from "./plan-messages";
import { createSnapshotClient } from "./session-snapshot";

registerGatewayHandler("plan", handlePlanMessage);
registerGatewayHandler("cascade", handleCascadeMessage);
setSessionSnapshotClientFactory((send) => createSnapshotClient(send));
