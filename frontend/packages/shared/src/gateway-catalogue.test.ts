import { describe, expect, it } from "vitest";
import {
  inboundEntry,
  INBOUND_MESSAGES,
  isOutboundType,
  isReplayBufferedType,
  OUTBOUND_MESSAGES,
} from "./gateway-catalogue";

function countBy<T>(values: readonly T[]): Map<T, number> {
  const counts = new Map<T, number>();
  for (const value of values) counts.set(value, (counts.get(value) ?? 0) + 1);
  return counts;
}

describe("gateway catalogue", () => {
  it("lists 152 inbound types in 26 families and 88 outbound types in 17", () => {
    const inbound = Object.values(INBOUND_MESSAGES).map((entry) => entry.family);
    const outbound = Object.values(OUTBOUND_MESSAGES);
    expect([inbound.length, countBy(inbound).size]).toEqual([152, 26]);
    expect([outbound.length, countBy(outbound).size]).toEqual([88, 17]);
  });

  it("has the family sizes of the protocol", () => {
    expect(
      Object.fromEntries(countBy(Object.values(INBOUND_MESSAGES).map((e) => e.family))),
    ).toEqual({
      session: 4,
      snapshotReplies: 4,
      agentChat: 4,
      toolRequests: 2,
      mcpRequests: 3,
      desktopRequests: 10,
      turboMode: 5,
      todo: 5,
      customModes: 3,
      conversation: 3,
      accountNotices: 8,
      chatStreams: 9,
      workflowMarkers: 4,
      plans: 14,
      cascades: 13,
      debug: 4,
      toolLifecycle: 7,
      costConductor: 5,
      workUnitAgents: 3,
      cloudAgents: 5,
      backgroundAgents: 8,
      agentReplies: 4,
      approvals: 10,
      checkpoints: 6,
      workUnits: 5,
      skillLibrary: 4,
    });
    expect(Object.fromEntries(countBy(Object.values(OUTBOUND_MESSAGES)))).toEqual({
      session: 1,
      chatTurns: 3,
      planActions: 6,
      cascadeActions: 7,
      snapshots: 2,
      checkpoints: 5,
      backgroundAgents: 15,
      approvals: 2,
      costConductor: 2,
      customModes: 10,
      todo: 3,
      keyManagement: 6,
      mcp: 9,
      tools: 4,
      preview: 3,
      workUnits: 5,
      desktopReplies: 5,
    });
  });

  it("takes and sends only the two types that travel both ways", () => {
    const both = Object.keys(INBOUND_MESSAGES).filter(isOutboundType);
    expect(both.sort()).toEqual(["ai.plan.discarded", "file_list"]);
  });

  it.each([
    ["hello_ack", true],
    ["toString", false],
    ["__proto__", false],
    ["agent_starting", false],
    ["debug.error", true],
  ])("knows whether %s is an inbound type", (type, known) => {
    expect(inboundEntry(type) !== undefined).toBe(known);
  });

  it.each([
    ["stream_start", true],
    ["stream_token", true],
    ["stream_complete", true],
    ["tool_execution_completed", true],
    ["ai.stream.chunk", false],
    ["ai.stream.start", false],
    ["stream_error", false],
  ])("counts %s for resuming: %s", (type, counted) => {
    expect(isReplayBufferedType(type)).toBe(counted);
  });
});
