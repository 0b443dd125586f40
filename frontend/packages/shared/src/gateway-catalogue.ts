// The gateway message vocabulary of the desktop runtime, in one table per direction: every type
// the page takes from the gateway (with the routing filter it passes and the place that handles
// it) and every type the page sends. The page's dispatcher routes by the inbound table; the fake
// gateway speaks the same names.

/**
 * Routing filters of the inbound table. "runtimeSessionThenConversation" and "workspaceRequest"
 * are applied by the handler itself (it needs the record before deciding), the others by the
 * dispatcher before the handler runs.
 */
export type RoutingFilter =
  | "none"
  | "runtimeSession"
  | "conversation"
  | "runtimeSessionThenConversation"
  | "workspace"
  | "checkpointWorkspace"
  | "workspaceRequest";

/**
 * How the dispatcher starts a handler: at once inside the relay callback, or on a later turn of
 * the event loop (handlers that call native commands must not call back into the core from
 * inside a core-originated callback).
 */
export type HandlerRun = "now" | "deferred";

/** What a handler receives: the flattened record, or the frame exactly as received. */
export type HandlerInput = "record" | "frame";

/**
 * The places that handle inbound messages. The dispatcher owns "session", "accountNotice",
 * "turboMode", "customModes", "agentChat", "toolCancel" and "ignored"; every other place is
 * filled by the feature that owns the family, and its messages are dropped until then.
 */
export type InboundHandlerPlace =
  | "session"
  | "snapshotReply"
  | "agentChat"
  | "agentWorklog"
  | "agentResponse"
  | "toolRequest"
  | "toolCancel"
  | "mcpRequest"
  | "mobileCommand"
  | "fileList"
  | "fileRead"
  | "terminalOperation"
  | "gitStatus"
  | "conversationRequest"
  | "turboMode"
  | "todo"
  | "customModes"
  | "conversation"
  | "accountNotice"
  | "chatStream"
  | "contextUsage"
  | "workflowMarker"
  | "plan"
  | "cascade"
  | "ignored"
  | "toolLifecycle"
  | "conductor"
  | "agent"
  | "approval"
  | "checkpoint"
  | "workUnit"
  | "library";

export type InboundFamily =
  | "session"
  | "snapshotReplies"
  | "agentChat"
  | "toolRequests"
  | "mcpRequests"
  | "desktopRequests"
  | "turboMode"
  | "todo"
  | "customModes"
  | "conversation"
  | "accountNotices"
  | "chatStreams"
  | "workflowMarkers"
  | "plans"
  | "cascades"
  | "debug"
  | "toolLifecycle"
  | "costConductor"
  | "workUnitAgents"
  | "cloudAgents"
  | "backgroundAgents"
  | "agentReplies"
  | "approvals"
  | "checkpoints"
  | "workUnits"
  | "skillLibrary";

export interface InboundEntry {
  family: InboundFamily;
  filter: RoutingFilter;
  handler: InboundHandlerPlace;
  run: HandlerRun;
  input: HandlerInput;
}

function entries<const T extends string>(
  types: readonly T[],
  family: InboundFamily,
  filter: RoutingFilter,
  handler: InboundHandlerPlace,
  options: { run?: HandlerRun; input?: HandlerInput } = {},
): Record<T, InboundEntry> {
  const entry: InboundEntry = {
    family,
    filter,
    handler,
    run: options.run ?? "now",
    input: options.input ?? "record",
  };
  return Object.fromEntries(types.map((type) => [type, entry])) as Record<T, InboundEntry>;
}

const deferred = { run: "deferred" } as const;

/**
 * Every inbound type of the main routing. A type missing here is dropped by the dispatcher,
 * including the many broadcasts the gateway declares for other clients.
 */
export const INBOUND_MESSAGES = {
  ...entries(["hello_ack", "error", "auth.error"], "session", "none", "session"),
  ...entries(["user.preferences.update"], "session", "none", "session"),
  ...entries(
    [
      "plan_snapshot_response",
      "plan_snapshot_error",
      "cascade_snapshot_response",
      "cascade_snapshot_error",
    ],
    "snapshotReplies",
    "none",
    "snapshotReply",
  ),
  ...entries(["agent_error"], "agentChat", "none", "agentChat"),
  ...entries(["agent_progress"], "agentChat", "runtimeSessionThenConversation", "agentChat"),
  ...entries(["agent.worklog"], "agentChat", "conversation", "agentWorklog"),
  ...entries(["agent_response"], "agentChat", "conversation", "agentResponse"),
  ...entries(["tool_call_request"], "toolRequests", "none", "toolRequest", deferred),
  ...entries(["tool_call_cancel"], "toolRequests", "none", "toolCancel"),
  ...entries(
    ["mcp.server.start", "mcp.server.stop", "mcp.tool.execute"],
    "mcpRequests",
    "none",
    "mcpRequest",
    {
      run: "deferred",
      input: "frame",
    },
  ),
  ...entries(
    ["execute_mobile_command"],
    "desktopRequests",
    "workspaceRequest",
    "mobileCommand",
    deferred,
  ),
  ...entries(["fs:list_directory", "file_list"], "desktopRequests", "none", "fileList", deferred),
  ...entries(
    ["fs:read_file", "file_read", "read_file"],
    "desktopRequests",
    "none",
    "fileRead",
    deferred,
  ),
  ...entries(
    ["terminal_operation_request"],
    "desktopRequests",
    "none",
    "terminalOperation",
    deferred,
  ),
  ...entries(["git.status"], "desktopRequests", "none", "gitStatus", deferred),
  ...entries(
    ["get_conversation_history", "get_conversation"],
    "desktopRequests",
    "workspaceRequest",
    "conversationRequest",
    deferred,
  ),
  ...entries(
    [
      "turbo_mode.status",
      "turbo_mode.config_updated",
      "turbo_mode.auto_approved",
      "turbo_mode.blocked",
      "turbo_mode_error",
    ],
    "turboMode",
    "none",
    "turboMode",
  ),
  ...entries(
    ["todo.list", "todo.categorized", "todo.fixStarted", "todo.fixComplete", "todo.error"],
    "todo",
    "none",
    "todo",
  ),
  ...entries(
    ["custom_modes_response", "mode.generated", "mode_error"],
    "customModes",
    "none",
    "customModes",
  ),
  ...entries(
    ["conversation_created", "user_message", "sync_conversation_message"],
    "conversation",
    "runtimeSessionThenConversation",
    "conversation",
  ),
  ...entries(
    ["balance_error", "balance_warning", "quota.exhausted", "cost.warning", "queue.position"],
    "accountNotices",
    "none",
    "accountNotice",
  ),
  ...entries(
    ["balance_info", "quota.status", "queue.processing"],
    "accountNotices",
    "none",
    "ignored",
  ),
  ...entries(
    [
      "stream_start",
      "ai.stream.start",
      "stream_token",
      "ai.stream.chunk",
      "stream_complete",
      "ai.stream.complete",
      "stream_error",
      "ai.stream.error",
    ],
    "chatStreams",
    "conversation",
    "chatStream",
  ),
  ...entries(["context.usage.update"], "chatStreams", "none", "contextUsage"),
  ...entries(
    ["ai.brainstorm.question", "ai.brainstorm.approach", "ai.verification.result", "ai.tdd.phase"],
    "workflowMarkers",
    "runtimeSession",
    "workflowMarker",
  ),
  ...entries(
    ["ai.plan.started", "ai.plan.generated", "ai.plan.thinking", "ai.plan.discarded"],
    "plans",
    "conversation",
    "plan",
  ),
  ...entries(["ai.plan.chat_answer"], "plans", "runtimeSessionThenConversation", "plan"),
  ...entries(
    [
      "ai.plan.accepted",
      "ai.plan.rejected",
      "ai.plan.step.start",
      "ai.plan.step.complete",
      "ai.plan.step.error",
      "ai.plan.complete",
      "ai.plan.cancelled",
      "ai.plan.modified",
      "ai.plan.error",
    ],
    "plans",
    "runtimeSession",
    "plan",
  ),
  ...entries(
    [
      "cascade.flow.created",
      "cascade.flow.started",
      "cascade.flow.completed",
      "cascade.flow.cancelled",
      "cascade.flow.status.response",
      "cascade.flow.query.response",
      "cascade.step.approval_required",
      "cascade.step.recovery_required",
      "cascade.step.started",
      "cascade.step.approved",
      "cascade.step.rejected",
      "cascade.step.completed",
      "cascade.step.failed",
    ],
    "cascades",
    "conversation",
    "cascade",
  ),
  // Older servers and cached sessions still send these; the desktop has no debug view.
  ...entries(
    ["debug.thinking", "debug.hypotheses", "debug.fixApplied", "debug.error"],
    "debug",
    "none",
    "ignored",
  ),
  ...entries(
    [
      "ai.stream.tool.start",
      "ai.stream.tool.complete",
      "tool_execution_started",
      "tool_execution_completed",
      "tool_execution_error",
      "tool_execution_status",
      "ai.activity.update",
    ],
    "toolLifecycle",
    "runtimeSession",
    "toolLifecycle",
  ),
  ...entries(
    [
      "ai.preflight.estimate.result",
      "ai.preflight.estimate.error",
      "ai.conductor.savings.result",
      "ai.conductor.hardcap.state",
      "ai.conductor.hardcap.hit",
    ],
    "costConductor",
    "none",
    "conductor",
  ),
  ...entries(
    ["agent.workunit.created", "agent.workunit.updated"],
    "workUnitAgents",
    "runtimeSession",
    "agent",
  ),
  ...entries(["agent.workunit.timeline.appended"], "workUnitAgents", "workspace", "agent"),
  ...entries(
    [
      "cloud.agent.spawned",
      "cloud.agent.progress",
      "cloud.agent.completed",
      "cloud.agent.failed",
      "cloud.agent.cancelled",
    ],
    "cloudAgents",
    "runtimeSession",
    "agent",
  ),
  ...entries(
    [
      "background.agent.plan.ready",
      "background.agent.approval.required",
      "background.agent.progress",
      "background.agent.paused",
      "background.agent.resumed",
      "background.agent.completed",
      "background.agent.failed",
      "background.agent.cancelled",
    ],
    "backgroundAgents",
    "runtimeSession",
    "agent",
  ),
  ...entries(
    ["cloud_agent_response", "background_agent_response"],
    "agentReplies",
    "workspace",
    "agent",
  ),
  ...entries(["background_agent_error", "cloud_agent_error"], "agentReplies", "none", "agent"),
  ...entries(
    [
      "tool_approval_required",
      "tool_approval_resolved",
      "tool_approval_updated",
      "tool.batch.approval.required",
      "tool.batch.approval.resolved",
      "approval.session.created",
      "approval.session.updated",
      "approval.session.resolved",
      "approval.session.expired",
    ],
    "approvals",
    "runtimeSession",
    "approval",
  ),
  // A guardian verdict concerns every runtime session of the user.
  ...entries(["guardian.tool.classified"], "approvals", "none", "approval"),
  ...entries(["checkpoint.created"], "checkpoints", "checkpointWorkspace", "checkpoint"),
  ...entries(
    ["checkpoint.list.response", "checkpoint.reverted", "checkpoint.renamed", "checkpoint.deleted"],
    "checkpoints",
    "workspace",
    "checkpoint",
  ),
  ...entries(["checkpoint.error"], "checkpoints", "none", "checkpoint"),
  ...entries(
    [
      "workspace.worktree.create",
      "workspace.worktree.remove",
      "workspace.checkpoint.create",
      "workspace.checkpoint.restore.preview",
      "workspace.checkpoint.restore.apply",
    ],
    "workUnits",
    "runtimeSession",
    "workUnit",
  ),
  ...entries(
    [
      "library.skill.installed",
      "library.skill.updated",
      "library.skill.removed",
      "library.registry.refreshed",
    ],
    "skillLibrary",
    "none",
    "library",
  ),
} as const satisfies Record<string, InboundEntry>;

export type InboundType = keyof typeof INBOUND_MESSAGES;

/** The inbound entry of a type name, or undefined for a type the desktop drops. */
export function inboundEntry(type: string): InboundEntry | undefined {
  return Object.hasOwn(INBOUND_MESSAGES, type) ? INBOUND_MESSAGES[type as InboundType] : undefined;
}

/**
 * The modules that may claim a frame before the main routing, asked in this order; the first
 * that claims a frame ends its dispatch.
 */
export const INBOUND_CLAIMANTS = ["mcpManager", "previewControl", "keyManagement"] as const;
export type InboundClaimant = (typeof INBOUND_CLAIMANTS)[number];

/** The only types that move the resume sequence number; their later aliases do not. */
export const REPLAY_BUFFERED_TYPES = [
  "stream_start",
  "stream_token",
  "stream_complete",
  "tool_execution_completed",
] as const satisfies readonly InboundType[];

export function isReplayBufferedType(type: string): boolean {
  return (REPLAY_BUFFERED_TYPES as readonly string[]).includes(type);
}

export type OutboundFamily =
  | "session"
  | "chatTurns"
  | "planActions"
  | "cascadeActions"
  | "snapshots"
  | "checkpoints"
  | "backgroundAgents"
  | "approvals"
  | "costConductor"
  | "customModes"
  | "todo"
  | "keyManagement"
  | "mcp"
  | "tools"
  | "preview"
  | "workUnits"
  | "desktopReplies";

/** The requests about custom modes, each answered by the gateway's custom-mode service. */
export const CUSTOM_MODE_REQUESTS = [
  "mode.list",
  "mode.switch",
  "mode.create",
  "mode.update",
  "mode.delete",
  "mode.import",
  "mode.share",
  "mode.generate",
  "mode.generate.confirm",
  "mode.generate.cancel",
] as const;

function family<const T extends string>(
  types: readonly T[],
  name: OutboundFamily,
): Record<T, OutboundFamily> {
  return Object.fromEntries(types.map((type) => [type, name])) as Record<T, OutboundFamily>;
}

/** Every type the page sends through the gateway client's outgoing queue, with its family. */
export const OUTBOUND_MESSAGES = {
  ...family(["set_active_conversation"], "session"),
  ...family(["ai_chat_stream", "ai.plan.generate", "cascade.flow.create"], "chatTurns"),
  ...family(
    [
      "ai.plan.accept",
      "ai.plan.reject",
      "ai.plan.modify",
      "ai.plan.cancel",
      "ai.plan.list",
      "ai.plan.discarded",
    ],
    "planActions",
  ),
  ...family(
    [
      "cascade.flow.start",
      "cascade.flow.cancel",
      "cascade.flow.query",
      "cascade.flow.status",
      "cascade.step.approve",
      "cascade.step.reject",
      "cascade.step.recover",
    ],
    "cascadeActions",
  ),
  ...family(["plan_snapshot_request", "cascade_snapshot_request"], "snapshots"),
  ...family(
    [
      "checkpoint.create",
      "checkpoint.list",
      "checkpoint.revert",
      "checkpoint.rename",
      "checkpoint.delete",
    ],
    "checkpoints",
  ),
  ...family(
    [
      "background.agent.spawn",
      "background.agent.list",
      "background.agent.status",
      "background.agent.plan.approve",
      "background.agent.plan.reject",
      "background.agent.steer",
      "background.agent.pause",
      "background.agent.resume",
      "background.agent.approve.tool",
      "background.agent.accept",
      "background.agent.revert",
      "background.agent.cancel",
      "background.agent.logs",
      "background.agent.artifacts",
      "background.agent.timeline",
    ],
    "backgroundAgents",
  ),
  ...family(["tool_approval_decision", "tool.batch.approval.decision"], "approvals"),
  ...family(["ai.preflight.estimate.request", "ai.conductor.savings.request"], "costConductor"),
  ...family(CUSTOM_MODE_REQUESTS, "customModes"),
  ...family(["todo.sync", "todo.fixRequest", "todo.fixCancel"], "todo"),
  ...family(
    [
      "api_keys.list",
      "api_keys.store",
      "api_keys.storeMultiField",
      "api_keys.delete",
      "api_keys.discover_models",
      "byok.model.verify",
    ],
    "keyManagement",
  ),
  ...family(
    [
      "mcp.server.catalog",
      "mcp.server.status",
      "mcp.tool.result",
      "mcp_discovery.get_installed",
      "mcp_discovery.get_available",
      "mcp_discovery.install",
      "mcp_discovery.toggle_server",
      "mcp_discovery.uninstall",
      "mcp.custom.add",
    ],
    "mcp",
  ),
  ...family(
    [
      "tool_call_progress",
      "tool_call_response",
      "terminal_operation_response",
      "git.status.result",
    ],
    "tools",
  ),
  ...family(["preview:scan_result", "preview:tunnel_progress", "preview:tunnel_result"], "preview"),
  ...family(
    [
      "workspace.worktree.create.result",
      "workspace.worktree.remove.result",
      "workspace.checkpoint.create.result",
      "workspace.checkpoint.restore.preview.result",
      "workspace.checkpoint.restore.apply.result",
    ],
    "workUnits",
  ),
  ...family(
    [
      "file_list",
      "file_content",
      "command_execution_result",
      "conversation_history_response",
      "conversation_response",
    ],
    "desktopReplies",
  ),
} as const satisfies Record<string, OutboundFamily>;

export type OutboundType = keyof typeof OUTBOUND_MESSAGES;

export function isOutboundType(type: string): type is OutboundType {
  return Object.hasOwn(OUTBOUND_MESSAGES, type);
}
