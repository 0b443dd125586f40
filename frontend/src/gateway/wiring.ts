// The one table that wires the gateway session: every place of the catalogue with its handler,
// every claimant, and every outlet where handlers hand results to other parts of the page. An
// entry nobody builds yet is named as not built, with the reason, so a place left out of the
// table is a type error rather than messages dropped in silence. The app installs the table at
// start-up; tests install the same table.
import { useContextStore } from "../stores/context-store";
import { useContextUsageStore } from "../stores/context-usage-store";
import { useProviderStore } from "../stores/provider-store";
import { useTimelineStore } from "../stores/timeline-store";
import { setWorkUnitWorkspaceSource } from "./agents/agent-operations-hydration";
import { handleAgentMessage } from "./agents/agent-messages";
import { handleAgentWorklog, registerAgentWorklogSink } from "./agent-worklog";
import { handleApprovalMessage } from "./approval-messages";
import { claimKeyReply } from "./byok-requests";
import { handleAgentResponse } from "./chat/agent-response";
import { handleContextUsageUpdate } from "./chat/context-usage";
import { handleConversationMessage } from "./chat/conversation-messages";
import { handleConversationRequest } from "./chat/conversation-requests";
import { handleMobileCommand, remoteCommandOwner } from "./chat/remote-commands";
import {
  contextUsagePlace,
  mobilePreviewPlace,
  providerSelectionPlace,
  remoteCommandPlace,
  selectedContextPlace,
  skillActivationPlace,
} from "./chat/store-places";
import { handleChatStream } from "./chat/stream-handlers";
import { handleToolProgress } from "./chat/tool-progress";
import { handleWorkflowPhase } from "./chat/workflow-phases";
import { handleCheckpointMessage } from "./checkpoint-messages";
import { handleConductorMessage } from "./conductor-messages";
import { setToolChunkListenerSetup } from "./connect-run";
import { handleCustomModesMessage } from "./custom-mode-messages";
import { handleSessionPlace } from "./dispatch";
import { installRoutes, isBuilt, type NotBuilt, type Routes } from "./handler-registry";
import { handleAccountNotice, handleAgentChat, handleSnapshotReply } from "./inline-places";
import { applyMcpGatewayMessage, handleMcpRequest } from "./mcp-runtime";
import { handleCascadeMessage } from "./plans/cascade-messages";
import { handlePlanMessage } from "./plans/plan-messages";
import { createSnapshotClient } from "./plans/session-snapshot";
import { setSessionSnapshotClientFactory } from "./snapshot-client";
import { registerSystemNoticeSink } from "./system-notices";
import { handleTodoMessage } from "./todo-messages";
import { setupToolChunkListener } from "./tools/tool-chunk-listener";
import { handleToolCancel, handleToolRequest, toolRequestFailed } from "./tools/tool-places";
import { handleGitStatusRequest, handleTerminalOperationRequest } from "./tools/tool-relays";
import { handleTurboModeMessage } from "./turbo-messages";
import { handleFileListRequest, handleFileReadRequest } from "./workspace/file-request-places";

/** Names an entry nobody fills yet, and why. */
export function notBuilt(reason: string): NotBuilt {
  return { notBuilt: reason };
}

type Installer<T> = (owner: T) => () => void;

/** Where handlers hand results that other parts of the page own or show. */
export interface GatewayOutlets {
  systemNotices: Parameters<typeof registerSystemNoticeSink>[0];
  agentWorklog: Parameters<typeof registerAgentWorklogSink>[0];
  snapshotClient: NonNullable<Parameters<typeof setSessionSnapshotClientFactory>[0]>;
  toolChunks: () => unknown;
  contextUsage: Parameters<typeof contextUsagePlace.fill>[0];
  skillActivation: Parameters<typeof skillActivationPlace.fill>[0] | NotBuilt;
  mobilePreview: Parameters<typeof mobilePreviewPlace.fill>[0] | NotBuilt;
  remoteCommand: Parameters<typeof remoteCommandPlace.fill>[0];
  providerSelection: Parameters<typeof providerSelectionPlace.fill>[0];
  selectedContext: Parameters<typeof selectedContextPlace.fill>[0];
  workUnitWorkspace: Parameters<typeof setWorkUnitWorkspaceSource>[0] | NotBuilt;
}

export interface GatewayWiring extends Routes {
  outlets: GatewayOutlets;
}

const routes: Routes = {
  places: {
    session: { handle: handleSessionPlace },
    snapshotReply: { handle: handleSnapshotReply },
    agentChat: { handle: handleAgentChat },
    agentWorklog: { handle: handleAgentWorklog },
    agentResponse: { handle: handleAgentResponse },
    toolRequest: { handle: handleToolRequest, onFailure: toolRequestFailed },
    toolCancel: { handle: handleToolCancel },
    mcpRequest: { handle: handleMcpRequest },
    mobileCommand: { handle: handleMobileCommand },
    fileList: { handle: handleFileListRequest },
    fileRead: { handle: handleFileReadRequest },
    terminalOperation: { handle: ({ record }) => handleTerminalOperationRequest(record) },
    gitStatus: { handle: ({ record }) => handleGitStatusRequest(record) },
    // A failed answer is dropped: the gateway asks again when it needs to.
    conversationRequest: { handle: handleConversationRequest, onFailure: () => undefined },
    turboMode: { handle: handleTurboModeMessage },
    todo: { handle: handleTodoMessage },
    customModes: { handle: handleCustomModesMessage },
    conversation: { handle: handleConversationMessage },
    accountNotice: { handle: handleAccountNotice },
    chatStream: { handle: handleChatStream },
    contextUsage: { handle: handleContextUsageUpdate },
    workflowMarker: { handle: handleWorkflowPhase },
    plan: { handle: handlePlanMessage },
    cascade: { handle: handleCascadeMessage },
    // Debug messages and the quiet account messages: received, deliberately shown nowhere.
    ignored: { handle: () => undefined },
    toolLifecycle: { handle: handleToolProgress },
    conductor: { handle: handleConductorMessage },
    agent: { handle: handleAgentMessage },
    approval: { handle: handleApprovalMessage },
    checkpoint: { handle: handleCheckpointMessage },
    workUnit: notBuilt("the worktree and checkpoint requests of agent work units"),
    library: notBuilt("the skill library's change notices"),
  },
  claimants: {
    mcpManager: applyMcpGatewayMessage,
    previewControl: notBuilt("the port scan and preview tunnel requests"),
    keyManagement: claimKeyReply,
  },
};

/** The table the app installs: every entry built from the page's own modules and stores. */
export function gatewayWiring(): GatewayWiring {
  return {
    ...routes,
    outlets: {
      systemNotices: (notice) => useTimelineStore.getState().appendSystemNotice(notice),
      agentWorklog: (entry) => useTimelineStore.getState().upsertAgentWorklog(entry),
      snapshotClient: (send) => createSnapshotClient(send),
      toolChunks: () => setupToolChunkListener(),
      contextUsage: {
        setForConversation: (conversationId, usage) =>
          useContextUsageStore.getState().setForConversation(conversationId, usage),
      },
      skillActivation: notBuilt("no view shows the skills a turn activated"),
      mobilePreview: notBuilt("the mobile preview window"),
      remoteCommand: remoteCommandOwner,
      providerSelection: {
        selection: () => {
          const { hydrated, selectedProvider, selectedModel } = useProviderStore.getState();
          return { hydrated, selectedProvider, selectedModel };
        },
      },
      selectedContext: { payload: () => useContextStore.getState().toPayload() },
      workUnitWorkspace: notBuilt("the work-unit REST client"),
    },
  };
}

function optional<T extends object>(install: Installer<T>, owner: T | NotBuilt): () => void {
  return isBuilt(owner) ? install(owner) : () => undefined;
}

function settable<T>(set: (value: T | null) => void): Installer<T> {
  return (value) => {
    set(value);
    return () => set(null);
  };
}

/** Installs the routes and fills every outlet; returns the undo of all of it. */
export function installGatewayWiring(wiring: GatewayWiring): () => void {
  const { outlets } = wiring;
  const undos = [
    installRoutes(wiring),
    registerSystemNoticeSink(outlets.systemNotices),
    registerAgentWorklogSink(outlets.agentWorklog),
    settable(setSessionSnapshotClientFactory)(outlets.snapshotClient),
    settable(setToolChunkListenerSetup)(outlets.toolChunks),
    contextUsagePlace.fill(outlets.contextUsage),
    optional((owner) => skillActivationPlace.fill(owner), outlets.skillActivation),
    optional((owner) => mobilePreviewPlace.fill(owner), outlets.mobilePreview),
    remoteCommandPlace.fill(outlets.remoteCommand),
    providerSelectionPlace.fill(outlets.providerSelection),
    selectedContextPlace.fill(outlets.selectedContext),
    optional(setWorkUnitWorkspaceSource, outlets.workUnitWorkspace),
  ];
  return () => undos.forEach((undo) => undo());
}
