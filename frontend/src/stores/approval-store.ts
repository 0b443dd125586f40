// The gateway's approval records as the page mirrors them: the approvals still open and the
// decisions already made. Any of the user's devices may answer an approval, so a record leaves
// `pending` only when the gateway says it was decided, never when this page sends a decision.
// The tool-request handler waits on these lists, the approval card draws the open records and
// the chat input answers them; all of them read the records through the rules below.
import { create } from "zustand";
import type {
  ApprovalDecision,
  ApprovalPatch,
  ApprovalScope,
  PendingApproval,
  ResolvedApproval,
  ResolveMeta,
} from "../lib/approvals/approval-types";
import { registerRuntimeReset } from "./runtime-reset";

export type * from "../lib/approvals/approval-types";

type AnyRecord = PendingApproval | ResolvedApproval;

function present(id: string | null | undefined): id is string {
  return typeof id === "string" && id !== "";
}

/** Whether the id names the record: its id, its approval session id or its tool-run id. */
export function namesApproval(record: AnyRecord, id: string): boolean {
  if (!present(id)) return false;
  if (record.id === id || record.approvalSessionId === id) return true;
  if ("kind" in record && record.kind === "batch") return false;
  return record.toolRunId === id;
}

function aliasesOf(record: PendingApproval): string[] {
  const toolRunId = record.kind === "batch" ? undefined : record.toolRunId;
  return [record.id, record.approvalSessionId, toolRunId].filter(present);
}

const targetOf = (record: ApprovalScope): string | null => record.targetSession ?? null;

/** Whether the record lies in the scope, each part tested only when the scope gives it. */
export function inApprovalScope(record: AnyRecord, scope: ApprovalScope): boolean {
  if ("conversationId" in scope && record.conversationId !== (scope.conversationId ?? null)) {
    return false;
  }
  return !("targetSession" in scope) || targetOf(record) === targetOf(scope);
}

function sameApproval(existing: PendingApproval, newcomer: PendingApproval): boolean {
  return (
    aliasesOf(newcomer).some((alias) => namesApproval(existing, alias)) &&
    existing.conversationId === newcomer.conversationId &&
    targetOf(existing) === targetOf(newcomer)
  );
}

/**
 * The open approvals a view of this conversation shows and the chat input answers: those of the
 * conversation whose target session is empty or this runtime's, all of them while the page has
 * no runtime session yet.
 */
export function pendingForView(
  pending: readonly PendingApproval[],
  conversationId: string | null,
  runtimeSessionId: string | null,
): PendingApproval[] {
  if (conversationId === null) return [];
  return pending.filter((record) => {
    if (record.conversationId !== conversationId) return false;
    const target = targetOf(record);
    return (
      target === null || target === "" || !present(runtimeSessionId) || target === runtimeSessionId
    );
  });
}

/** The record with the patch over it; a key the patch gives without a value is removed. */
function applyPatch<T extends PendingApproval>(record: T, patch: ApprovalPatch): T {
  const merged = Object.entries({ ...record, ...patch }).filter(([, value]) => value !== undefined);
  return Object.fromEntries(merged) as unknown as T;
}

interface ApprovalState {
  pending: PendingApproval[];
  resolved: ResolvedApproval[];
  upsertPending: (approval: PendingApproval) => void;
  updatePending: (id: string, patch: ApprovalPatch) => void;
  resolve: (id: string, decision: ApprovalDecision, meta?: ResolveMeta) => void;
  forConversation: (conversationId: string | null) => {
    pending: PendingApproval[];
    resolved: ResolvedApproval[];
  };
  reset: () => void;
}

function resolvedRecord(
  id: string,
  decision: ApprovalDecision,
  removed: PendingApproval | undefined,
  scope: { conversationId: string | null; targetSession: string | null },
  meta: ResolveMeta,
): ResolvedApproval {
  return {
    id: removed?.id ?? id,
    toolRunId: removed?.kind === "single" ? (removed.toolRunId ?? null) : null,
    approvalSessionId: removed?.approvalSessionId ?? null,
    conversationId: scope.conversationId,
    targetSession: scope.targetSession,
    decision,
    resolvedAt: Date.now(),
    resolvedByDevice: meta.resolvedByDevice ?? removed?.approvedFromDevice ?? null,
    executorDeviceId: meta.executorDeviceId ?? removed?.executorDeviceId ?? null,
    reason: meta.reason ?? null,
  };
}

export const useApprovalStore = create<ApprovalState>()((set, get) => ({
  pending: [],
  resolved: [],
  upsertPending: (approval) =>
    set((state) => {
      const index = state.pending.findIndex((existing) => sameApproval(existing, approval));
      const existing = state.pending[index];
      if (existing === undefined) {
        return { pending: [...state.pending, { ...approval, state: approval.state ?? "pending" }] };
      }
      const merged = {
        ...existing,
        ...approval,
        state: approval.state ?? existing.state ?? "pending",
      } as PendingApproval;
      return { pending: state.pending.map((record, at) => (at === index ? merged : record)) };
    }),
  updatePending: (id, patch) =>
    set((state) => {
      const scope: ApprovalScope = {};
      if ("conversationId" in patch) scope.conversationId = patch.conversationId ?? null;
      if ("targetSession" in patch) scope.targetSession = patch.targetSession ?? null;
      const named = (record: PendingApproval) =>
        namesApproval(record, id) && inApprovalScope(record, scope);
      if (!state.pending.some(named)) return state;
      return {
        pending: state.pending.map((record) =>
          named(record) ? applyPatch(record, patch) : record,
        ),
      };
    }),
  resolve: (id, decision, meta = {}) =>
    set((state) => {
      const scope: ApprovalScope = {};
      if ("conversationId" in meta) scope.conversationId = meta.conversationId ?? null;
      if ("targetSession" in meta) scope.targetSession = meta.targetSession ?? null;
      const index = state.pending.findIndex(
        (record) => namesApproval(record, id) && inApprovalScope(record, scope),
      );
      const removed = index === -1 ? undefined : state.pending[index];
      const pending = index === -1 ? state.pending : state.pending.filter((_, at) => at !== index);
      const resolvedScope =
        removed === undefined
          ? {
              conversationId: meta.conversationId ?? null,
              targetSession: meta.targetSession ?? null,
            }
          : { conversationId: removed.conversationId, targetSession: targetOf(removed) };
      // The first decision stands: a later one for the same approval adds nothing.
      const known = state.resolved.some(
        (record) => namesApproval(record, id) && inApprovalScope(record, resolvedScope),
      );
      if (known) return { pending };
      const record = resolvedRecord(id, decision, removed, resolvedScope, meta);
      return { pending, resolved: [...state.resolved, record] };
    }),
  forConversation: (conversationId) => {
    const { pending, resolved } = get();
    return {
      pending: pending.filter((record) => record.conversationId === conversationId),
      resolved: resolved.filter((record) => record.conversationId === conversationId),
    };
  },
  reset: () => set({ pending: [], resolved: [] }),
}));

registerRuntimeReset("approval", () => useApprovalStore.getState().reset());
