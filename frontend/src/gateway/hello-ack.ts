// The gateway's hello_ack: the runtime session, what this desktop may do in it, the resume
// token, and the replay of what was missed while the link was down.
import type { FeatureProjection, ReplayEnvelope } from "@quorvantel/shared";
import { isObject } from "../lib/json";
import { useCapabilityStore, type PlanTier } from "../stores/capability-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { readOptionalString, type GatewayRecord } from "./gateway-record";
import { noteHelloAckToken } from "./resume-state";
import { getSessionSnapshotClient } from "./snapshot-client";
import { requestSupplementalHydration } from "./supplemental-hydration";
import { workspaceIdOf } from "./workspace-identity";

export const ALLOWED_PLAN_TIERS = [
  "FREE",
  "PRO",
  "PRO_PLUS",
  "ULTRA",
  "TEAM",
  "ENTERPRISE",
] as const satisfies readonly PlanTier[];

function booleanMap(value: unknown): Record<string, boolean> {
  if (!isObject(value)) return {};
  const entries = Object.entries(value);
  return entries.every(([, flag]) => typeof flag === "boolean")
    ? (Object.fromEntries(entries) as Record<string, boolean>)
    : {};
}

/** The feature switches, each scope kept only when it maps names to booleans throughout. */
export function normalizeFeatures(value: unknown): FeatureProjection | undefined {
  if (!isObject(value)) return undefined;
  return {
    global: booleanMap(value.global),
    role: booleanMap(value.role),
    client: booleanMap(value.client),
  };
}

/** "pro plus", "Pro-Plus" and "PRO_PLUS" are the same tier; an unknown tier is none. */
export function normalizePlanTier(value: unknown): PlanTier | null {
  if (typeof value !== "string") return null;
  const tier = value
    .trim()
    .toUpperCase()
    .replace(/[-\s]+/g, "_");
  return (ALLOWED_PLAN_TIERS as readonly string[]).includes(tier) ? (tier as PlanTier) : null;
}

/** The usable missed messages, in sequence order (equal numbers keep their order). */
export function normalizeMissedMessages(value: unknown): ReplayEnvelope[] {
  if (!Array.isArray(value)) return [];
  const usable = value.filter(
    (entry): entry is ReplayEnvelope =>
      isObject(entry) &&
      typeof entry.type === "string" &&
      entry.type !== "hello_ack" &&
      typeof entry.replaySeq === "number" &&
      Number.isFinite(entry.replaySeq) &&
      entry.replaySeq >= 0 &&
      isObject(entry.data),
  );
  return usable
    .map(({ type, data, replaySeq }) => ({ replaySeq, type, data }))
    .sort((a, b) => a.replaySeq - b.replaySeq);
}

function capabilityList(value: unknown): string[] {
  return Array.isArray(value)
    ? value.filter((item): item is string => typeof item === "string" && item !== "")
    : [];
}

/**
 * Applies a hello_ack read from the frame's top level. Each missed message is handed to
 * `replay` synchronously and in order, as a frame of its type, data and sequence number.
 */
export function handleHelloAck(frame: GatewayRecord, replay: (frame: GatewayRecord) => void): void {
  const sessionId = typeof frame.sessionId === "string" ? frame.sessionId : null;
  const capabilities = capabilityList(frame.capabilities);
  noteHelloAckToken(readOptionalString(frame, "sessionToken"));
  const session = useSessionStore.getState();
  if (sessionId !== null) session.setRuntimeSessionId(sessionId);
  useConnectionStore
    .getState()
    .setRuntimeState(sessionId !== null ? "ready" : "awaiting_handshake");
  const features = normalizeFeatures(frame.features);
  useCapabilityStore.getState().hydrate({
    capabilities,
    ...(features === undefined ? {} : { features }),
    planTier: normalizePlanTier(frame.planTier),
  });
  for (const missed of normalizeMissedMessages(frame.missedMessages)) replay({ ...missed });
  // Only a reconnect inside a running window has an active conversation to hydrate for.
  const { conversationId, workspace } = useSessionStore.getState();
  if (conversationId !== null) {
    getSessionSnapshotClient()?.requestHydration(workspaceIdOf(workspace), conversationId);
  }
  requestSupplementalHydration(capabilities);
}
