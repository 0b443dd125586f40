// Approval records for tests, with every required field filled.
import type {
  BatchApproval,
  BatchApprovalItem,
  ResolvedApproval,
  SingleApproval,
} from "./approval-types";

export function singleApproval(id: string, more: Partial<SingleApproval> = {}): SingleApproval {
  return {
    id,
    kind: "single",
    source: "gateway",
    toolName: "run_command",
    summary: "run_command",
    conversationId: "c-1",
    requestedAt: 0,
    ...more,
  };
}

export function batchItems(count: number): BatchApprovalItem[] {
  return Array.from({ length: count }, (_, at) => ({
    id: `t${String(at + 1)}`,
    toolName: "update_file",
    summary: `Edit file ${String(at + 1)}`,
  }));
}

export function batchApproval(id: string, more: Partial<BatchApproval> = {}): BatchApproval {
  return {
    id,
    kind: "batch",
    source: "gateway",
    conversationId: "c-1",
    requestedAt: 0,
    batch: batchItems(2),
    ...more,
  };
}

export function resolvedApproval(
  id: string,
  decision: ResolvedApproval["decision"],
  more: Partial<ResolvedApproval> = {},
): ResolvedApproval {
  return {
    id,
    conversationId: "c-1",
    decision,
    resolvedAt: 0,
    resolvedByDevice: null,
    executorDeviceId: null,
    reason: null,
    ...more,
  };
}
