// The chat's handlers take their places in the gateway dispatch, and the session's notices and
// the agent's work log go to the chat timeline.
import { useTimelineStore } from "../../stores/timeline-store";
import { registerAgentWorklogSink } from "../agent-worklog";
import { registerGatewayHandler } from "../handler-registry";
import { registerSystemNoticeSink } from "../system-notices";
import { handleAgentResponse } from "./agent-response";
import { handleContextUsageUpdate } from "./context-usage";
import { handleConversationMessage } from "./conversation-messages";
import { handleConversationRequest } from "./conversation-requests";
import { handleMobileCommand, remoteCommandOwner } from "./remote-commands";
import { remoteCommandPlace } from "./store-places";
import { handleChatStream } from "./stream-handlers";
import { handleToolProgress } from "./tool-progress";
import { handleWorkflowPhase } from "./workflow-phases";

registerGatewayHandler("chatStream", handleChatStream);
registerGatewayHandler("agentResponse", handleAgentResponse);
registerGatewayHandler("contextUsage", handleContextUsageUpdate);
registerGatewayHandler("conversation", handleConversationMessage);
// A failed answer is dropped: the gateway asks again when it needs to.
registerGatewayHandler("conversationRequest", handleConversationRequest, {
  onFailure: () => undefined,
});
registerGatewayHandler("workflowMarker", handleWorkflowPhase);
registerGatewayHandler("toolLifecycle", handleToolProgress);
registerGatewayHandler("mobileCommand", handleMobileCommand);
remoteCommandPlace.fill(remoteCommandOwner);

registerSystemNoticeSink((notice) => useTimelineStore.getState().appendSystemNotice(notice));
registerAgentWorklogSink((entry) => useTimelineStore.getState().upsertAgentWorklog(entry));
