// Risk of a tool call as the views show it. The rules are the protocol package's, so the
// approval card, the activity feed and the tool-request handler judge a call the same way.
export {
  categoryForTool,
  DANGER_COMMAND_PATTERNS,
  dangerReason,
  riskLevel,
  type ApprovalCategory,
  type RiskLevel,
} from "@quorvantel/shared";
