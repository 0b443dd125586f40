// The small families the gateway session handles itself: agent chat adoption, account notices
// and the snapshot replies.
import { readOptionalString } from "./gateway-record";
import { accountNoticeFor } from "./account-notices";
import type { RoutedMessage } from "./handler-registry";
import { reportGatewayError } from "./report";
import {
  adoptConversation,
  matchesRuntimeSession,
  shouldTrackConversationPayload,
} from "./routing-filters";
import { getSessionSnapshotClient } from "./snapshot-client";
import { showSystemNotice } from "./system-notices";
import { readConversationId } from "./gateway-record";

export function handleAgentChat({ type, record }: RoutedMessage): void {
  if (type === "agent_error") {
    reportGatewayError(
      readOptionalString(record, "error") ?? readOptionalString(record, "message") ?? "agent error",
    );
    return;
  }
  // agent_progress only lets its conversation be adopted.
  if (!matchesRuntimeSession(record)) return;
  const conversationId = readConversationId(record);
  if (shouldTrackConversationPayload(conversationId, record)) adoptConversation(conversationId);
}

export function handleAccountNotice({ type, record }: RoutedMessage): void {
  const notice = accountNoticeFor(type, record);
  if (notice === null) return;
  if (notice.setsError) reportGatewayError(notice.text);
  else showSystemNotice({ variant: notice.variant, text: notice.text });
}

export function handleSnapshotReply({ type, record, frame }: RoutedMessage): void {
  const client = getSessionSnapshotClient();
  if (client === null) return;
  const correlationId = readOptionalString(frame, "correlationId");
  switch (type) {
    case "plan_snapshot_response":
      client.onPlanSnapshotResponse(record, correlationId);
      return;
    case "cascade_snapshot_response":
      client.onCascadeSnapshotResponse(record, correlationId);
      return;
    case "plan_snapshot_error":
    case "cascade_snapshot_error":
      client.onSnapshotError(
        type === "plan_snapshot_error" ? "plan" : "cascade",
        correlationId,
        readOptionalString(record, "error") ?? "",
      );
      return;
  }
}
