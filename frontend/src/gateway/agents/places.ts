// Background and cloud agents take their place in the gateway dispatch.
import { registerGatewayHandler } from "../handler-registry";
import { handleAgentMessage } from "./agent-messages";

registerGatewayHandler("agent", handleAgentMessage);
