// After a hello_ack: ask the gateway for the lists a runtime session shows beside the chat
// (checkpoints of the open workspace, background agents), as far as the session offers them.
import { outboundMessage } from "@quorvantel/shared";
import { hydrateKnownAgentWorkspaceState } from "./agents/agent-operations-hydration";
import { useSessionStore } from "../stores/session-store";
import { sendGatewayMessage } from "./send";
import { workspaceIdOf } from "./workspace-identity";

export function requestSupplementalHydration(capabilities: readonly string[]): void {
  const { runtimeSessionId, conversationId, workspace } = useSessionStore.getState();
  if (runtimeSessionId === null) return;
  const workspaceId = workspaceIdOf(workspace);
  const ignoreFailure = () => undefined;
  if (capabilities.includes("checkpoint") && workspaceId !== null) {
    const data = { workspaceId, conversationId, targetSession: runtimeSessionId };
    sendGatewayMessage(outboundMessage("checkpoint.list", data)).catch(ignoreFailure);
  }
  if (capabilities.includes("cloud_agent")) {
    const data = { conversationId, targetSession: runtimeSessionId };
    sendGatewayMessage(outboundMessage("background.agent.list", data)).catch(ignoreFailure);
    hydrateKnownAgentWorkspaceState();
  }
}
