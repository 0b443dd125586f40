// The gateway's approval messages: approvals opened, updated and decided (on any of the user's
// devices) move the approval store; the guardian's risk verdicts go to the conductor store.
import { isObject } from "../lib/json";
import {
  useApprovalStore,
  type ApprovalDecision,
  type ApprovalLifecycleState,
  type ApprovalRiskHint,
  type ApprovalRiskReason,
  type BatchApprovalItem,
  type GuardianRiskLevel,
  type ResolveMeta,
} from "../stores/approval-store";
import { useConductorStore } from "../stores/conductor-store";
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import type { RoutedMessage } from "./handler-registry";

const STATE_WORDS: Readonly<Record<string, ApprovalLifecycleState>> = {
  pending: "pending",
  created: "pending",
  approved: "approved",
  claimed: "claimed",
  executing: "executing",
  executed: "executed",
  completed: "executed",
  failed: "failed",
  rejected: "rejected",
  denied: "rejected",
  expired: "timeout",
  timeout: "timeout",
  timed_out: "timeout",
  cancelled: "cancelled",
  canceled: "cancelled",
};

/** The lifecycle state a gateway word names, or undefined for any other word. */
export function normalizeApprovalState(word: unknown): ApprovalLifecycleState | undefined {
  if (typeof word !== "string") return undefined;
  const key = word.toLowerCase();
  return Object.hasOwn(STATE_WORDS, key) ? STATE_WORDS[key] : undefined;
}

const STILL_OPEN: readonly ApprovalLifecycleState[] = ["pending", "claimed", "executing"];

/** The decision a state stands for; pending, claimed and executing are none. */
export function decisionOfState(
  state: ApprovalLifecycleState | undefined,
): ApprovalDecision | undefined {
  return state === undefined || STILL_OPEN.includes(state)
    ? undefined
    : (state as ApprovalDecision);
}

const RESOLUTION_WORDS: readonly ApprovalDecision[] = ["approved", "rejected", "timeout"];
const GUARDIAN_LEVELS: readonly GuardianRiskLevel[] = ["low", "medium", "high"];
const GUARDIAN_SOURCES = ["rules", "ai"] as const;
const MAX_REASON_CODES = 8;

const text = readOptionalString;

function firstText(record: GatewayRecord, keys: readonly string[]): string | null {
  for (const key of keys) {
    const value = text(record, key);
    if (value !== null) return value;
  }
  return null;
}

function clampedConfidence(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0;
}

function riskReasons(value: unknown): ApprovalRiskReason[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((reason: unknown) => {
    if (!isObject(reason)) return [];
    const code = text(reason, "code");
    const message = text(reason, "message");
    if (code === null || message === null) return [];
    const evidence = text(reason, "evidence");
    return [{ code, message, ...(evidence === null ? {} : { evidence }) }];
  });
}

/** The guardian hint of an approval, read defensively; none without a known risk level. */
export function readRiskHint(value: unknown): ApprovalRiskHint | undefined {
  if (!isObject(value)) return undefined;
  const level = value.riskLevel;
  if (!GUARDIAN_LEVELS.includes(level as GuardianRiskLevel)) return undefined;
  return {
    riskLevel: level as GuardianRiskLevel,
    riskReasons: riskReasons(value.riskReasons),
    source: text(value, "source") ?? "",
    confidence: clampedConfidence(value.confidence),
  };
}

function scopeOf(record: GatewayRecord) {
  return {
    conversationId: text(record, "conversationId"),
    targetSession: text(record, "targetSession"),
  };
}

/** The scope parts the message names; a part it lacks is not tested. */
function namedScope(record: GatewayRecord): ResolveMeta {
  const { conversationId, targetSession } = scopeOf(record);
  return {
    ...(conversationId === null ? {} : { conversationId }),
    ...(targetSession === null ? {} : { targetSession }),
  };
}

function toolArgsOf(record: GatewayRecord): { toolArgs?: Record<string, unknown> } {
  return isObject(record.toolArgs) ? { toolArgs: { ...record.toolArgs } } : {};
}

/** What every request for one tool call carries, received now. */
function singleToolRequest(record: GatewayRecord, toolName: string) {
  return {
    kind: "single",
    source: "gateway",
    toolName,
    summary: text(record, "summary") ?? toolName,
    ...toolArgsOf(record),
    ...scopeOf(record),
    requestedAt: Date.now(),
  } as const;
}

function approvalRequired(record: GatewayRecord): void {
  const toolName = text(record, "toolName");
  const toolRunId = firstText(record, ["toolRunId", "approvalId", "id"]);
  const approvalSessionId = firstText(record, ["approvalSessionId", "sessionId"]);
  const id = toolRunId ?? approvalSessionId;
  if (toolName === null || id === null) return;
  const guardian = readRiskHint(record.guardian);
  useApprovalStore.getState().upsertPending({
    id,
    toolRunId,
    approvalSessionId,
    ...singleToolRequest(record, toolName),
    ...(guardian === undefined ? {} : { guardian }),
  });
}

/** A resolution naming approved, rejected or timeout; any other word changes nothing. */
function approvalResolved(record: GatewayRecord, idKeys: readonly string[]): void {
  const id = firstText(record, idKeys);
  const word = text(record, "decision") ?? text(record, "state");
  if (id === null || !RESOLUTION_WORDS.includes(word as ApprovalDecision)) return;
  useApprovalStore.getState().resolve(id, word as ApprovalDecision, scopeOf(record));
}

function batchItems(record: GatewayRecord): BatchApprovalItem[] {
  const list = Array.isArray(record.items) ? record.items : record.tools;
  if (!Array.isArray(list)) return [];
  return list.flatMap((item: unknown) => {
    if (!isObject(item)) return [];
    const id = text(item, "id");
    const toolName = text(item, "toolName");
    if (id === null || toolName === null) return [];
    return [{ id, toolName, summary: text(item, "summary") ?? toolName }];
  });
}

function batchRequired(record: GatewayRecord): void {
  const id = firstText(record, ["batchId", "id"]);
  if (id === null) return;
  useApprovalStore.getState().upsertPending({
    id,
    kind: "batch",
    source: "gateway",
    ...scopeOf(record),
    requestedAt: Date.now(),
    batch: batchItems(record),
  });
}

const SESSION_ID_KEYS = ["toolRunId", "approvalId", "approvalSessionId", "sessionId", "id"];

function sessionMeta(record: GatewayRecord): ResolveMeta {
  return {
    ...namedScope(record),
    resolvedByDevice: text(record, "approvedFromDevice"),
    executorDeviceId: text(record, "executorDeviceId"),
    reason: text(record, "reason"),
  };
}

function sessionCreated(record: GatewayRecord): void {
  const id = firstText(record, SESSION_ID_KEYS);
  const toolName = text(record, "toolName");
  if (id === null || toolName === null) return;
  useApprovalStore.getState().upsertPending({
    id,
    toolRunId: firstText(record, ["toolRunId", "approvalId"]),
    approvalSessionId: firstText(record, ["approvalSessionId", "sessionId"]),
    ...singleToolRequest(record, toolName),
    state: normalizeApprovalState(record.state) ?? "pending",
    expiresAt: text(record, "pendingExpiresAt"),
  });
}

function sessionUpdated(record: GatewayRecord): void {
  const id = firstText(record, SESSION_ID_KEYS);
  if (id === null) return;
  const state = normalizeApprovalState(record.state);
  const decision = decisionOfState(state);
  const approvals = useApprovalStore.getState();
  if (decision !== undefined && decision !== "approved") {
    approvals.resolve(id, decision, sessionMeta(record));
    return;
  }
  approvals.updatePending(id, {
    state,
    approvedFromDevice: text(record, "approvedFromDevice"),
    executorDeviceId: text(record, "executorDeviceId"),
    expiresAt: firstText(record, ["approvedExpiresAt", "claimExpiresAt"]),
    ...namedScope(record),
  });
}

function sessionEnded(record: GatewayRecord, decision: (state: unknown) => ApprovalDecision): void {
  const id = firstText(record, SESSION_ID_KEYS);
  if (id === null) return;
  useApprovalStore.getState().resolve(id, decision(record.state), sessionMeta(record));
}

function guardianClassified(record: GatewayRecord): void {
  const toolName = text(record, "toolName");
  const riskLevel = record.riskLevel as GuardianRiskLevel;
  const source = record.source as (typeof GUARDIAN_SOURCES)[number];
  if (toolName === null || !GUARDIAN_LEVELS.includes(riskLevel)) return;
  if (!GUARDIAN_SOURCES.includes(source)) return;
  const codes = Array.isArray(record.reasonCodes) ? record.reasonCodes : [];
  const generated = record.generatedAtMs;
  useConductorStore.getState().setGuardianVerdict({
    toolName,
    riskLevel,
    source,
    confidence: clampedConfidence(record.confidence),
    reasonCodes: codes
      .filter((code): code is string => typeof code === "string")
      .slice(0, MAX_REASON_CODES),
    generatedAtMs:
      typeof generated === "number" && Number.isFinite(generated) ? generated : Date.now(),
  });
}

export function handleApprovalMessage({ type, record }: RoutedMessage): void {
  switch (type) {
    case "tool_approval_required":
      approvalRequired(record);
      return;
    case "tool_approval_resolved":
    case "tool_approval_updated":
      approvalResolved(record, ["approvalId", "toolRunId", "id"]);
      return;
    case "tool.batch.approval.required":
      batchRequired(record);
      return;
    case "tool.batch.approval.resolved":
      approvalResolved(record, ["batchId", "id"]);
      return;
    case "approval.session.created":
      sessionCreated(record);
      return;
    case "approval.session.updated":
      sessionUpdated(record);
      return;
    case "approval.session.resolved":
      sessionEnded(record, (state) => decisionOfState(normalizeApprovalState(state)) ?? "failed");
      return;
    case "approval.session.expired":
      sessionEnded(record, () => "timeout");
      return;
    case "guardian.tool.classified":
      guardianClassified(record);
      return;
  }
}
