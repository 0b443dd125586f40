// The conversation's card of a tool call that waits for the user's yes: the tool-request
// handler is its only writer. The card is added when the wait begins, gets its preview once the
// file it concerns has been read, and then follows the call: approved or rejected, executing
// with its live output, completed or failed. Calls that need no approval get no card.
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import type { ToolApprovalItem, ToolApprovalStatus } from "../../lib/timeline-types";
import { buildToolApprovalPreview, type ReadWorkspaceFile } from "./tool-approval-preview";
import type { ToolCallRequest, ToolCallResponse } from "./tool-call-types";

function cardOf(requestId: string): ToolApprovalItem | undefined {
  return useTimelineStore
    .getState()
    .timeline.find(
      (item): item is ToolApprovalItem =>
        item.kind === "tool-approval" && item.requestId === requestId,
    );
}

/**
 * Adds the card of a call whose approval is awaited, once per request, and loads its preview.
 * Only a call of the open conversation gets one: the timeline is that conversation's.
 */
export function addToolApprovalCard(
  request: ToolCallRequest,
  workspace: string,
  read?: ReadWorkspaceFile,
): Promise<void> {
  const { conversationId } = useSessionStore.getState();
  if (request.conversationId === undefined || request.conversationId !== conversationId) {
    return Promise.resolve();
  }
  if (cardOf(request.requestId) !== undefined) return Promise.resolve();
  const { requestId, tool, args } = request;
  useTimelineStore.getState().appendToolApproval({ requestId, tool, args });
  return buildToolApprovalPreview(tool, args, workspace, read).then((preview) => {
    useTimelineStore.getState().setToolApprovalPreview(requestId, preview);
  });
}

function patchCard(
  requestId: string,
  patch: { status: ToolApprovalStatus; result?: unknown; error?: string },
): void {
  if (cardOf(requestId) === undefined) return;
  useTimelineStore.getState().patchToolApproval(requestId, patch);
}

/** How the wait for the user's yes ended, as the card shows it. */
export type ApprovalSettlement =
  { status: "approved" } | { status: "rejected" | "failed"; error: string };

export function toolApprovalSettled(request: ToolCallRequest, settled: ApprovalSettlement): void {
  patchCard(request.requestId, settled);
}

export function toolApprovalExecuting(request: ToolCallRequest): void {
  patchCard(request.requestId, { status: "executing" });
}

function errorOf(response: ToolCallResponse): { error?: string } {
  return response.error === undefined ? {} : { error: response.error };
}

export function toolApprovalFinished(request: ToolCallRequest, response: ToolCallResponse): void {
  patchCard(request.requestId, {
    status: response.success ? "completed" : "failed",
    ...(response.result === undefined ? {} : { result: response.result }),
    ...errorOf(response),
  });
}

/** Live output of a running command, for the card of its call when it has one. */
export function appendToolApprovalOutput(requestId: string, stream: string, data: string): void {
  if (data === "" || cardOf(requestId) === undefined) return;
  useTimelineStore.getState().appendToolApprovalOutput(requestId, stream, data);
}
