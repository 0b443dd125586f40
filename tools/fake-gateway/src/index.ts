export { startFakeGateway, WS_PATH, type FakeGateway, type FakeGatewayOptions } from "./gateway.js";
export type { OutgoingFrame, RecordedFrame } from "./frames.js";
export type { RouteHandler, RouteReply, RouteRequest } from "./routes.js";
export type { FrameMatch, ScriptRule } from "./script.js";
export {
  installAccountRoutes,
  type AccountRoutes,
  type AccountRoutesOptions,
} from "./account-routes.js";
export {
  BillingAnswers,
  DEMO_PORTAL_URL,
  DEMO_USAGE_SUMMARY,
  type UsageAnswer,
} from "./billing-answers.js";
export { DEMO_VERIFICATION_CODE, installAuthRoutes, installDemoRoutes } from "./auth-routes.js";
export { AuthBook, type AccountUser, type IssuedSession } from "./auth-sessions.js";
export { DEMO_ACCESS_TOKEN, DEMO_ACCOUNT, SECOND_DEMO_ACCOUNT } from "./demo-account.js";
export {
  DEMO_ESTIMATE,
  demoSavings,
  installConductor,
  type CapState,
  type Conductor,
} from "./conductor.js";
export {
  acceptsPreference,
  DEMO_CONDUCTOR_PREFERENCES,
  PreferenceBook,
  type PreferenceWrite,
} from "./user-preferences.js";
export {
  requestConversations,
  runMobileCommand,
  streamReply,
  streamReplyFrames,
  type ConversationRequest,
  type MobileCommand,
  type ReplyCompletion,
  type StreamReplyOptions,
} from "./chat-replies.js";
export { scriptChatReplies, type ChatScript, type ScriptedReply } from "./chat-script.js";
export { installDemoAgent } from "./demo-agent.js";
export { installPlanAgent, PlanAgent, type PlanAgentOptions } from "./plan-agent.js";
export {
  BackgroundAgents,
  installBackgroundAgents,
  type BackgroundAgentOptions,
  type FakeAgentLists,
  type FakeAgentRecord,
} from "./background-agents.js";
export {
  CustomModeBook,
  GENERATION_USAGE,
  installCustomModes,
  type CustomModeOutcome,
  type CustomModeRequestType,
  type CustomModes,
} from "./custom-modes.js";
export {
  installKeyRequests,
  maskKey,
  StoredKeys,
  type KeyRequestOutcome,
  type KeyRequests,
  type KeyRequestType,
  type ReceivedKeyRequest,
  type StoredKey,
} from "./key-requests.js";
export {
  activityUpdateFrame,
  agentErrorFrame,
  sendFrames,
  toolCompleteFrame,
  toolStartFrame,
  type ActivityItem,
  type ActivityUpdate,
  type ReportScope,
  type ToolCallOutcome,
  type ToolCallReport,
} from "./agent-activity.js";
export {
  installApprovalResolver,
  requestBatchApproval,
  requestToolWithApproval,
  type BatchApprovalOptions,
  type ToolApprovalOptions,
} from "./approvals.js";
export { installMcpServers, McpServerBook, type McpListing } from "./mcp-servers.js";
export {
  CheckpointBook,
  installCheckpoints,
  type CheckpointRequestType,
  type StoredCheckpoint,
} from "./checkpoints.js";
export { installTodos, type TodoBook, type TodoSync } from "./todos.js";
export { installTurboMode, type TurboMode } from "./turbo-mode.js";
