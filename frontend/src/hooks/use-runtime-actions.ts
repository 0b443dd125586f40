// The one way views ask the gateway to act on plans, cascade flows, file checkpoints and
// background agents. Each action reads the open conversation, runtime session and folder at the
// moment it is called, builds its message and sends it. A failure is shown on the connection's
// error line and handed back to the caller, which keeps what the user typed: without a runtime
// session, or without a folder where one is needed, the action rejects instead of resolving.
import { currentModelChoice } from "../gateway/chat/model-choice";
import { RUNTIME_NOT_READY } from "../gateway/chat/send-turn";
import { selectedContextPlace } from "../gateway/chat/store-places";
import { failureText } from "../lib/failure-text";
import { sendGatewayMessage } from "../gateway/send";
import { workspaceIdOf, workspacePathOf } from "../gateway/workspace-identity";
import {
  buildBackgroundAgentApproveTool,
  buildBackgroundAgentCommand,
  buildBackgroundAgentList,
  buildBackgroundAgentSpawn,
  buildBackgroundAgentSteer,
  buildCascadeApproveStep,
  buildCascadeCancel,
  buildCascadeCreate,
  buildCascadeQuery,
  buildCascadeRecoverStep,
  buildCascadeRejectStep,
  buildCascadeStart,
  buildCascadeStatus,
  buildCheckpointCreate,
  buildCheckpointDelete,
  buildCheckpointList,
  buildCheckpointRename,
  buildCheckpointRevert,
  buildPlanAccept,
  buildPlanCancel,
  buildPlanList,
  buildPlanModify,
  buildPlanReject,
  type ActionRouting,
  type BackgroundAgentIdCommand,
  type BackgroundAgentSpawnConfig,
  type GatewayMessage,
  type PlanModification,
} from "../lib/outgoing-messages";
import { workspaceReadFile } from "../lib/workspace-commands";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import {
  completeSpawnConfig,
  hydrateActionContext,
  type ActionContext,
} from "./runtime-action-context";

export const WORKSPACE_REQUIRED = "A workspace must be open on desktop before using this action.";
export const SEND_FAILED = "Could not send runtime action to Gateway.";

export type CascadeRecovery = "retry" | "skip" | "abort";

/** A refusal: the text goes to the error line and the caller's promise rejects with it. */
function refuse(text: string): never {
  useConnectionStore.getState().setError(text);
  throw new Error(text);
}

/** Builds the message with the open conversation's routing and sends it. */
async function send(build: (routing: ActionRouting) => GatewayMessage): Promise<void> {
  const { runtimeSessionId, conversationId } = useSessionStore.getState();
  if (runtimeSessionId === null || runtimeSessionId === "") refuse(RUNTIME_NOT_READY);
  const connection = useConnectionStore.getState();
  try {
    await sendGatewayMessage(build({ conversationId, targetSession: runtimeSessionId }));
  } catch (error) {
    connection.setError(failureText(error, SEND_FAILED));
    throw error;
  }
  connection.setError(null);
}

/** The open folder's gateway id; refuses without one. */
function requireWorkspaceId(): string {
  return workspaceIdOf(useSessionStore.getState().workspace) ?? refuse(WORKSPACE_REQUIRED);
}

function hydrateContext(given: ActionContext | undefined): Promise<ActionContext | undefined> {
  return hydrateActionContext(
    given,
    selectedContextPlace.current()?.payload() ?? null,
    workspacePathOf(useSessionStore.getState().workspace),
    workspaceReadFile,
  );
}

const AGENT_ID_ACTIONS = {
  getBackgroundAgentStatus: "background.agent.status",
  approveBackgroundAgentPlan: "background.agent.plan.approve",
  rejectBackgroundAgentPlan: "background.agent.plan.reject",
  pauseBackgroundAgent: "background.agent.pause",
  resumeBackgroundAgent: "background.agent.resume",
  acceptBackgroundAgent: "background.agent.accept",
  revertBackgroundAgent: "background.agent.revert",
  cancelBackgroundAgent: "background.agent.cancel",
  getBackgroundAgentLogs: "background.agent.logs",
  getBackgroundAgentArtifacts: "background.agent.artifacts",
  getBackgroundAgentTimeline: "background.agent.timeline",
} as const satisfies Record<string, BackgroundAgentIdCommand>;

type AgentIdActions = Record<keyof typeof AGENT_ID_ACTIONS, (agentId: string) => Promise<void>>;

const agentIdActions = Object.fromEntries(
  Object.entries(AGENT_ID_ACTIONS).map(([name, command]) => [
    name,
    (agentId: string) => send((routing) => buildBackgroundAgentCommand(command, agentId, routing)),
  ]),
) as AgentIdActions;

export const runtimeActions = {
  acceptPlan: (planId: string) => {
    // Plan mode is read-only until a plan is accepted; the accepted plan's write tools must
    // reach this desktop, so the switch happens even when nothing can be sent.
    const session = useSessionStore.getState();
    if (session.permissionMode === "plan") session.setPermissionMode("ask");
    return send((routing) => buildPlanAccept(planId, routing));
  },
  rejectPlan: (planId: string, reason?: string) =>
    send((routing) => buildPlanReject(planId, reason, routing)),
  modifyPlan: (planId: string, modification: PlanModification) =>
    send((routing) => buildPlanModify(planId, modification, routing)),
  cancelPlan: (planId: string) => send((routing) => buildPlanCancel(planId, routing)),
  listPlans: () => send((routing) => buildPlanList(routing)),

  createCascadeFlow: async (prompt: string, context?: ActionContext) => {
    const hydrated = await hydrateContext(context);
    const { workspace } = useSessionStore.getState();
    const { provider, model, byokRouting } = currentModelChoice();
    return send((routing) =>
      buildCascadeCreate({
        prompt,
        ...routing,
        workspaceId: workspaceIdOf(workspace),
        workspaceRoot: workspacePathOf(workspace),
        provider,
        model,
        byokRouting,
        ...(hydrated === undefined ? {} : { context: hydrated }),
      }),
    );
  },
  startCascadeFlow: (flowId: string) => send((routing) => buildCascadeStart(flowId, routing)),
  cancelCascadeFlow: (flowId: string) => send((routing) => buildCascadeCancel(flowId, routing)),
  getCascadeStatus: (flowId: string) => send((routing) => buildCascadeStatus(flowId, routing)),
  approveCascadeStep: (flowId: string, stepId: string) =>
    send((routing) => buildCascadeApproveStep(flowId, stepId, routing)),
  rejectCascadeStep: (flowId: string, stepId: string, reason?: string) =>
    send((routing) => buildCascadeRejectStep(flowId, stepId, reason, routing)),
  recoverCascadeStep: (flowId: string, stepId: string, recovery: CascadeRecovery) =>
    send((routing) => buildCascadeRecoverStep(flowId, stepId, recovery, routing)),
  queryCascadeFlow: () => send((routing) => buildCascadeQuery(routing)),

  createCheckpoint: async (fileUri: string, content: string, name?: string) => {
    const workspaceId = requireWorkspaceId();
    return send((routing) =>
      buildCheckpointCreate(
        { workspaceId, fileUri, content, ...(name === undefined ? {} : { name }) },
        routing,
      ),
    );
  },
  listCheckpoints: async (fileUri?: string, limit?: number) => {
    const workspaceId = requireWorkspaceId();
    return send((routing) =>
      buildCheckpointList(
        {
          workspaceId,
          ...(fileUri === undefined ? {} : { fileUri }),
          ...(limit === undefined ? {} : { limit }),
        },
        routing,
      ),
    );
  },
  revertCheckpoint: async (checkpointId: string) => {
    const workspaceId = requireWorkspaceId();
    return send((routing) => buildCheckpointRevert(workspaceId, checkpointId, routing));
  },
  deleteCheckpoint: async (checkpointId: string) => {
    const workspaceId = requireWorkspaceId();
    return send((routing) => buildCheckpointDelete(workspaceId, checkpointId, routing));
  },
  renameCheckpoint: async (checkpointId: string, name: string) => {
    const workspaceId = requireWorkspaceId();
    return send((routing) => buildCheckpointRename(workspaceId, checkpointId, name, routing));
  },

  spawnBackgroundAgent: async (task: string, config: BackgroundAgentSpawnConfig = {}) => {
    const workspaceId =
      config.workspaceId !== undefined && config.workspaceId !== ""
        ? config.workspaceId
        : requireWorkspaceId();
    const context = await hydrateContext(config.context);
    const completed = completeSpawnConfig(config, workspaceId, context, currentModelChoice());
    return send((routing) => buildBackgroundAgentSpawn(task, completed, routing));
  },
  listBackgroundAgents: () => send((routing) => buildBackgroundAgentList(routing)),
  ...agentIdActions,
  steerBackgroundAgent: (agentId: string, message: string) =>
    send((routing) => buildBackgroundAgentSteer(agentId, message, routing)),
  approveBackgroundAgentTool: (agentId: string, toolCallId: string) =>
    send((routing) => buildBackgroundAgentApproveTool(agentId, toolCallId, "approve", routing)),
  rejectBackgroundAgentTool: (agentId: string, toolCallId: string) =>
    send((routing) => buildBackgroundAgentApproveTool(agentId, toolCallId, "reject", routing)),
};

export type RuntimeActions = typeof runtimeActions;

/** The actions; they keep no state, so every caller shares one object. */
export function useRuntimeActions(): RuntimeActions {
  return runtimeActions;
}
