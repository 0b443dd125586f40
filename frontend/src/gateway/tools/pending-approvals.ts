// Approvals the page itself holds open, by the tool call's requestId: each waits for a local
// "approve" or "reject" and may carry a timer of its own.
import { registerRuntimeReset } from "../../stores/runtime-reset";
import type { ToolArgs } from "./tool-results";

export type LocalApprovalDecision = "approve" | "reject";

export interface PendingToolApproval {
  requestId: string;
  tool: string;
  args: ToolArgs;
  timer?: ReturnType<typeof setTimeout>;
  resolve: (decision: LocalApprovalDecision) => void;
}

const pendingApprovals = new Map<string, PendingToolApproval>();

/** Holds an approval open; one already held under the same requestId is replaced. */
export function registerPendingApproval(entry: PendingToolApproval): void {
  pendingApprovals.set(entry.requestId, entry);
}

/** Decides a held approval; false when none is held under the requestId. */
export function resolveToolApproval(requestId: string, decision: LocalApprovalDecision): boolean {
  const entry = pendingApprovals.get(requestId);
  if (entry === undefined) return false;
  pendingApprovals.delete(requestId);
  clearTimeout(entry.timer);
  entry.resolve(decision);
  return true;
}

export function getPendingApproval(requestId: string): PendingToolApproval | undefined {
  return pendingApprovals.get(requestId);
}

export function hasPendingApproval(requestId: string): boolean {
  return pendingApprovals.has(requestId);
}

export function clearAllPendingApprovals(): void {
  for (const entry of pendingApprovals.values()) clearTimeout(entry.timer);
  pendingApprovals.clear();
}

registerRuntimeReset("pendingToolApprovals", clearAllPendingApprovals);
