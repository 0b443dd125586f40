// Every message the chat side of the page sends to the gateway is built here, as plain data:
// field order is what the gateway reads, an absent value is left out (never null) and the BYOK
// signal goes last on the three turn requests. Callers serialise and send.
import type { ByokRouting, ByokSignal, OutboundMessage, OutboundType } from "@quorvantel/shared";
import type { ChatAttachment } from "./chat-attachments";
import {
  buildCanonicalAIRouting,
  uiModeToSurfaceMode,
  type CanonicalAIRouting,
} from "./ai-routing";
import type { DesktopUiMode, PermissionMode } from "../types/session";

export type JsonData = Record<string, unknown>;

/** A built message: exactly `type` and `data`. */
export type GatewayMessage<T extends OutboundType = OutboundType> = OutboundMessage<T> & {
  data: JsonData;
};

export interface SelectedContextFile {
  /** Absolute path. */
  path: string;
  /** Workspace-relative path, the pick's identity. */
  relPath: string;
  name: string;
}

/** The files and TODO notes picked as context, as a request carries them. */
export interface DesktopSelectedContext {
  source: "desktop_context_picker";
  files: SelectedContextFile[];
  todos: unknown[];
}

export interface ContextFile {
  path: string;
  content: string;
}

export interface ConversationHistoryEntry {
  role: "user" | "assistant";
  content: string;
  images?: ChatAttachment[];
}

/** The routing pair every action message carries when non-empty. */
export interface ActionRouting {
  conversationId?: string | null;
  targetSession?: string | null;
}

function text(key: string, value: string | null | undefined): JsonData {
  return typeof value === "string" && value !== "" ? { [key]: value } : {};
}

function list(key: string, value: readonly unknown[] | undefined): JsonData {
  return value === undefined ? {} : { [key]: value };
}

function nonEmptyList(key: string, value: readonly unknown[] | undefined): JsonData {
  return value !== undefined && value.length > 0 ? { [key]: value } : {};
}

function given(key: string, value: unknown): JsonData {
  return value === undefined || value === null ? {} : { [key]: value };
}

function routingPair(routing: ActionRouting = {}): JsonData {
  return {
    ...text("conversationId", routing.conversationId),
    ...text("targetSession", routing.targetSession),
  };
}

function nowIso(): string {
  return new Date().toISOString();
}

function freshId(): string {
  return crypto.randomUUID();
}

/** The BYOK fields, only for an active BYOK routing with a signal. */
function byokFields(routing: ByokRouting | null | undefined): JsonData {
  if (routing?.usageMode !== "BYOK" || routing.byok === undefined) return {};
  return { usageMode: routing.usageMode, byok: routing.byok };
}

const PLAN_ROUTING: JsonData = {
  ...buildCanonicalAIRouting({
    surfaceMode: "plan",
    planModeActive: true,
    runtimeExecutionMode: "interactive",
  }),
};

/** The routing fields without the plan flag, for the requests that do not carry it. */
function withoutPlanFlag(routing: CanonicalAIRouting): JsonData {
  return {
    surfaceMode: routing.surfaceMode,
    executionRoute: routing.executionRoute,
    workflowPhase: routing.workflowPhase,
    runtimeExecutionMode: routing.runtimeExecutionMode,
  };
}

export interface ChatStreamInput {
  text: string;
  conversationId: string;
  requestId?: string;
  targetSession?: string | null;
  workspaceId?: string | null;
  workspaceRoot?: string | null;
  model?: string | null;
  provider?: string | null;
  images?: ChatAttachment[];
  history?: ConversationHistoryEntry[];
  modeId?: string | null;
  permissionMode?: PermissionMode | null;
  mode?: DesktopUiMode;
  messageId?: string;
  contextFiles?: ContextFile[];
  selectedWorkspaceContext?: DesktopSelectedContext | null;
  invokedSkills?: string[];
  conversationLocale?: string | null;
  byokRouting?: ByokRouting | null;
}

export function buildChatStream(input: ChatStreamInput): GatewayMessage<"ai_chat_stream"> {
  const requestId = input.requestId ?? input.messageId ?? freshId();
  const messageId = input.messageId ?? requestId;
  const mode = input.mode ?? "aiChat";
  const surfaceMode = uiModeToSurfaceMode(mode);
  const routing = buildCanonicalAIRouting({
    surfaceMode,
    planModeActive: surfaceMode === "plan",
    runtimeExecutionMode: "interactive",
  });
  return {
    type: "ai_chat_stream",
    data: {
      requestId,
      message: input.text,
      text: input.text,
      conversationId: input.conversationId,
      ...text("targetSession", input.targetSession),
      ...text("workspaceId", input.workspaceId),
      ...text("workspaceRoot", input.workspaceRoot),
      ...text("model", input.model),
      ...text("provider", input.provider),
      ...list("images", input.images),
      ...list("history", input.history),
      ...text("modeId", input.modeId),
      ...text("permissionMode", input.permissionMode),
      context: {
        ...text("workspaceRoot", input.workspaceRoot),
        ...nonEmptyList("files", input.contextFiles),
        ...given("selectedWorkspaceContext", input.selectedWorkspaceContext),
      },
      mode,
      ...routing,
      messageId,
      timestamp: nowIso(),
      ...nonEmptyList("invokedSkills", input.invokedSkills),
      ...text("conversationLocale", input.conversationLocale),
      ...byokFields(input.byokRouting),
    },
  };
}

export interface PlanGenerateInput {
  text: string;
  conversationId: string;
  targetSession?: string | null;
  workspaceId?: string | null;
  workspaceRoot?: string | null;
  model?: string | null;
  provider?: string | null;
  messageId?: string;
  requestId?: string;
  contextFiles?: ContextFile[];
  selectedWorkspaceContext?: DesktopSelectedContext | null;
  images?: ChatAttachment[];
  byokRouting?: ByokRouting | null;
  conversationLocale?: string | null;
  permissionMode?: PermissionMode | null;
}

export function buildPlanGenerate(input: PlanGenerateInput): GatewayMessage<"ai.plan.generate"> {
  const requestId = input.requestId ?? freshId();
  const context = {
    ...text("workspaceRoot", input.workspaceRoot),
    ...nonEmptyList("files", input.contextFiles),
    ...given("selectedWorkspaceContext", input.selectedWorkspaceContext),
    ...nonEmptyList("images", input.images),
  };
  return {
    type: "ai.plan.generate",
    data: {
      prompt: input.text,
      conversationId: input.conversationId,
      ...text("targetSession", input.targetSession),
      ...text("workspaceId", input.workspaceId),
      ...text("workspaceRoot", input.workspaceRoot),
      ...text("provider", input.provider),
      ...text("model", input.model),
      ...PLAN_ROUTING,
      ...(Object.keys(context).length > 0 ? { context } : {}),
      ...nonEmptyList("images", input.images),
      requestId,
      messageId: input.messageId ?? requestId,
      timestamp: nowIso(),
      ...text("conversationLocale", input.conversationLocale),
      ...text("permissionMode", input.permissionMode),
      ...byokFields(input.byokRouting),
    },
  };
}

export interface CascadeContext {
  files?: ContextFile[];
  selectedWorkspaceContext?: DesktopSelectedContext;
  images?: ChatAttachment[];
}

export interface CascadeCreateInput {
  prompt: string;
  conversationId?: string | null;
  targetSession?: string | null;
  workspaceId?: string | null;
  workspaceRoot?: string | null;
  provider?: string | null;
  model?: string | null;
  context?: CascadeContext;
  images?: ChatAttachment[];
  byokRouting?: ByokRouting | null;
  conversationLocale?: string | null;
}

export function buildCascadeCreate(
  input: CascadeCreateInput,
): GatewayMessage<"cascade.flow.create"> {
  const images = input.images ?? [];
  const hasContext = input.context !== undefined || images.length > 0;
  return {
    type: "cascade.flow.create",
    data: {
      prompt: input.prompt,
      ...text("conversationId", input.conversationId),
      ...text("targetSession", input.targetSession),
      ...text("workspaceId", input.workspaceId),
      ...text("workspaceRoot", input.workspaceRoot),
      ...text("provider", input.provider),
      ...text("model", input.model),
      ...(hasContext ? { context: { ...input.context, ...nonEmptyList("images", images) } } : {}),
      ...nonEmptyList("images", images),
      ...withoutPlanFlag(buildCanonicalAIRouting({ surfaceMode: "cascade" })),
      ...text("conversationLocale", input.conversationLocale),
      ...byokFields(input.byokRouting),
    },
  };
}

function action<T extends OutboundType>(
  type: T,
  own: JsonData,
  routing: ActionRouting | undefined,
  after: JsonData = {},
): GatewayMessage<T> {
  return { type, data: { ...own, ...routingPair(routing), ...after } };
}

// Plan actions: own fields, the routing pair, then the plan routing.
export const buildPlanAccept = (planId: string, routing?: ActionRouting) =>
  action("ai.plan.accept", { planId }, routing, PLAN_ROUTING);
export const buildPlanReject = (planId: string, reason?: string, routing?: ActionRouting) =>
  action("ai.plan.reject", { planId, ...text("reason", reason) }, routing, PLAN_ROUTING);

export interface PlanModification {
  action: "add" | "remove" | "update" | "reorder";
  stepId?: string;
  step?: { description: string; targetFiles?: string[] };
  changes?: { description?: string; targetFiles?: string[] };
  stepIds?: string[];
}

export const buildPlanModify = (
  planId: string,
  modifications: PlanModification,
  routing?: ActionRouting,
) => action("ai.plan.modify", { planId, modifications }, routing, PLAN_ROUTING);
export const buildPlanCancel = (planId: string, routing?: ActionRouting) =>
  action("ai.plan.cancel", { planId }, routing, PLAN_ROUTING);
export const buildPlanList = (routing?: ActionRouting) =>
  action("ai.plan.list", {}, routing, PLAN_ROUTING);

// Cascade actions: own fields and the routing pair, no routing fields.
export const buildCascadeStart = (flowId: string, routing?: ActionRouting) =>
  action("cascade.flow.start", { flowId }, routing);
export const buildCascadeCancel = (flowId: string, routing?: ActionRouting) =>
  action("cascade.flow.cancel", { flowId }, routing);
export const buildCascadeStatus = (flowId: string, routing?: ActionRouting) =>
  action("cascade.flow.status", { flowId }, routing);
export const buildCascadeQuery = (routing?: ActionRouting) =>
  action("cascade.flow.query", {}, routing);
export const buildCascadeApproveStep = (flowId: string, stepId: string, routing?: ActionRouting) =>
  action("cascade.step.approve", { flowId, stepId }, routing);
export const buildCascadeRejectStep = (
  flowId: string,
  stepId: string,
  reason?: string,
  routing?: ActionRouting,
) => action("cascade.step.reject", { flowId, stepId, ...text("reason", reason) }, routing);
export const buildCascadeRecoverStep = (
  flowId: string,
  stepId: string,
  recovery: "retry" | "skip" | "abort",
  routing?: ActionRouting,
) => action("cascade.step.recover", { flowId, stepId, action: recovery }, routing);

// Checkpoint requests: the workspace first, then own fields, then the routing pair.
export const buildCheckpointCreate = (
  input: { workspaceId: string; fileUri: string; content: string; name?: string },
  routing?: ActionRouting,
) =>
  action(
    "checkpoint.create",
    {
      workspaceId: input.workspaceId,
      fileUri: input.fileUri,
      content: input.content,
      ...text("name", input.name),
    },
    routing,
  );
export const buildCheckpointList = (
  input: { workspaceId: string; fileUri?: string; limit?: number },
  routing?: ActionRouting,
) =>
  action(
    "checkpoint.list",
    {
      workspaceId: input.workspaceId,
      ...text("fileUri", input.fileUri),
      ...(typeof input.limit === "number" ? { limit: input.limit } : {}),
    },
    routing,
  );
export const buildCheckpointRevert = (
  workspaceId: string,
  checkpointId: string,
  routing?: ActionRouting,
) => action("checkpoint.revert", { workspaceId, checkpointId }, routing);
export const buildCheckpointRename = (
  workspaceId: string,
  checkpointId: string,
  name: string,
  routing?: ActionRouting,
) => action("checkpoint.rename", { workspaceId, checkpointId, name }, routing);
export const buildCheckpointDelete = (
  workspaceId: string,
  checkpointId: string,
  routing?: ActionRouting,
) => action("checkpoint.delete", { workspaceId, checkpointId }, routing);

export interface BackgroundAgentSpawnConfig {
  workspaceId?: string;
  branch?: string;
  yoloMode?: boolean;
  planFirst?: boolean;
  usageMode?: string;
  byok?: ByokSignal;
  model?: string;
  provider?: string;
  isBYOK?: boolean;
  baseUrl?: string;
  customHeaders?: Record<string, string>;
  maxDurationMinutes?: number;
  autoCreatePR?: boolean;
  notifyOnComplete?: boolean;
  context?: { files?: ContextFile[]; selectedWorkspaceContext?: DesktopSelectedContext };
}

export const buildBackgroundAgentSpawn = (
  task: string,
  config?: BackgroundAgentSpawnConfig,
  routing?: ActionRouting,
) =>
  action(
    "background.agent.spawn",
    { task, config: config ?? {} },
    routing,
    withoutPlanFlag(
      buildCanonicalAIRouting({ surfaceMode: "agent", runtimeExecutionMode: "background-agent" }),
    ),
  );

export const buildBackgroundAgentList = (routing?: ActionRouting) =>
  action("background.agent.list", {}, routing);

/** The agent commands whose only own field is the agent id. */
export const BACKGROUND_AGENT_ID_COMMANDS = [
  "background.agent.status",
  "background.agent.plan.approve",
  "background.agent.plan.reject",
  "background.agent.pause",
  "background.agent.resume",
  "background.agent.accept",
  "background.agent.revert",
  "background.agent.cancel",
  "background.agent.logs",
  "background.agent.artifacts",
  "background.agent.timeline",
] as const;

export type BackgroundAgentIdCommand = (typeof BACKGROUND_AGENT_ID_COMMANDS)[number];

export const buildBackgroundAgentCommand = <T extends BackgroundAgentIdCommand>(
  type: T,
  agentId: string,
  routing?: ActionRouting,
) => action(type, { agentId }, routing);
export const buildBackgroundAgentSteer = (
  agentId: string,
  message: string,
  routing?: ActionRouting,
) => action("background.agent.steer", { agentId, message }, routing);
export const buildBackgroundAgentApproveTool = (
  agentId: string,
  toolCallId: string,
  decision: "approve" | "reject",
  routing?: ActionRouting,
) => action("background.agent.approve.tool", { agentId, toolCallId, decision }, routing);

export interface ApprovalDecisionRouting extends ActionRouting {
  approvalSessionId?: string | null;
}

export function buildToolApprovalDecision(
  toolRunId: string,
  decision: "approved" | "rejected",
  routing: ApprovalDecisionRouting = {},
): GatewayMessage<"tool_approval_decision"> {
  return {
    type: "tool_approval_decision",
    data: {
      toolRunId,
      ...text("approvalSessionId", routing.approvalSessionId),
      decision,
      ...routingPair(routing),
    },
  };
}

/** A batch decision never names an approval session, whatever the routing holds. */
export function buildBatchApprovalDecision(
  batchId: string,
  decisions: Record<string, "approved" | "denied">,
  routing: ApprovalDecisionRouting = {},
): GatewayMessage<"tool.batch.approval.decision"> {
  return action("tool.batch.approval.decision", { batchId, decisions }, routing);
}

export function buildPreflightRequest(
  conversationId: string,
  prompt: string,
  history?: { role: string; content: string }[],
): GatewayMessage<"ai.preflight.estimate.request"> {
  return {
    type: "ai.preflight.estimate.request",
    data: { conversationId, prompt, ...list("history", history) },
  };
}

export function buildSavingsRequest(
  windowDays: 7 | 30,
): GatewayMessage<"ai.conductor.savings.request"> {
  return { type: "ai.conductor.savings.request", data: { windowDays } };
}
