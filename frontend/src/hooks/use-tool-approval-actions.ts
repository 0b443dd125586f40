// Decisions on a tool call the timeline's per-request card shows, by the call's request id. The
// returned promise settles with the send, so a card can show why a decision did not go out.
import { useCallback, useMemo } from "react";
import { sendGatewayMessage } from "../gateway/send";
import { buildToolApprovalDecision } from "../lib/outgoing-messages";
import { useSessionStore } from "../stores/session-store";

export interface ToolApprovalActions {
  approve: (requestId: string) => Promise<void>;
  reject: (requestId: string) => Promise<void>;
}

export function useToolApprovalActions(): ToolApprovalActions {
  const decide = useCallback(async (requestId: string, decision: "approved" | "rejected") => {
    const { conversationId, runtimeSessionId } = useSessionStore.getState();
    await sendGatewayMessage(
      buildToolApprovalDecision(requestId, decision, {
        conversationId,
        targetSession: runtimeSessionId,
      }),
    );
  }, []);
  return useMemo(
    () => ({
      approve: (requestId) => decide(requestId, "approved"),
      reject: (requestId) => decide(requestId, "rejected"),
    }),
    [decide],
  );
}
