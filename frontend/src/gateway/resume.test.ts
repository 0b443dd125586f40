import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useCapabilityStore } from "../stores/capability-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import { normalizeFeatures, normalizePlanTier } from "./hello-ack";
import { getWsResumeSnapshot, resetWsResumeState } from "./resume-state";
import { deliver, recordFeaturePlaces, startGatewayHarness } from "./test-support";

let places: ReturnType<typeof recordFeaturePlaces>;

beforeEach(() => {
  startGatewayHarness();
  places = recordFeaturePlaces();
});

afterEach(() => {
  places.undo();
  uninstallNativeDouble();
});

/** The resume sequence number once a session token is held. */
function lastSeq(): number | undefined {
  const snapshot = getWsResumeSnapshot(null);
  return "lastSeq" in snapshot ? snapshot.lastSeq : undefined;
}

function acknowledge(fields: Record<string, unknown> = {}): void {
  deliver({ type: "hello_ack", sessionId: "rs-1", sessionToken: "tok-1", ...fields });
}

describe("the resume sequence number", () => {
  it.each([
    ["a numbered message raises it to its number", [["stream_token", 5]], 5],
    [
      "an older number never lowers it",
      [
        ["stream_token", 10],
        ["stream_complete", 7],
      ],
      10,
    ],
    [
      "a message without a number adds one",
      [
        ["stream_start", 3],
        ["stream_token", undefined],
      ],
      4,
    ],
    [
      "a negative or odd number adds one",
      [
        ["stream_token", -2],
        ["stream_token", "9"],
      ],
      2,
    ],
    [
      "later aliases never count",
      [
        ["ai.stream.chunk", 8],
        ["ai.stream.start", undefined],
      ],
      0,
    ],
    ["tool completions count", [["tool_execution_completed", 12]], 12],
    [
      "other types never count",
      [
        ["todo.list", 30],
        ["stream_error", 31],
      ],
      0,
    ],
  ] as const)("%s", (_name, messages, expected) => {
    getWsResumeSnapshot(null);
    acknowledge();
    for (const [type, replaySeq] of messages) deliver({ type, replaySeq, data: {} });
    expect(lastSeq()).toBe(expected);
  });

  it("counts a message its routing filter drops", () => {
    getWsResumeSnapshot(null);
    acknowledge();
    useSessionStore.setState({ runtimeSessionId: "rs-1" });
    deliver({ type: "stream_token", data: { targetSession: "someone-else" } });
    expect(places.received).toEqual([]);
    expect(lastSeq()).toBe(1);
  });

  it("keeps the count across a hello_ack with a token and drops it with an empty one", () => {
    getWsResumeSnapshot(null);
    acknowledge();
    deliver({ type: "stream_token", replaySeq: 6, data: {} });
    acknowledge({ sessionToken: "tok-2" });
    expect(getWsResumeSnapshot(null)).toEqual({
      sessionToken: "tok-2",
      lastSeq: 6,
      resuming: true,
    });
    acknowledge({ sessionToken: "" });
    expect(getWsResumeSnapshot(null)).toEqual({});
    acknowledge();
    expect(lastSeq()).toBe(0);
  });

  it("belongs to one workspace path: another path starts empty", () => {
    getWsResumeSnapshot("/w/a");
    acknowledge();
    deliver({ type: "stream_token", replaySeq: 3, data: {} });
    expect(getWsResumeSnapshot("/w/a")).toEqual({
      sessionToken: "tok-1",
      lastSeq: 3,
      resuming: true,
    });
    expect(getWsResumeSnapshot("/w/b")).toEqual({});
    expect(getWsResumeSnapshot("/w/a")).toEqual({});
  });

  it("is emptied by the reset", () => {
    acknowledge();
    resetWsResumeState();
    expect(getWsResumeSnapshot(null)).toEqual({});
  });
});

describe("replay of missed messages", () => {
  it("replays the usable entries in sequence order, each counted and routed again", () => {
    getWsResumeSnapshot(null);
    const entry = (
      replaySeq: unknown,
      type = "stream_token",
      data: unknown = { n: replaySeq },
    ) => ({
      replaySeq,
      type,
      data,
    });
    acknowledge({
      missedMessages: [
        entry(5),
        entry(3),
        entry(9, "hello_ack"),
        entry(-1),
        entry(undefined),
        entry(8, "stream_token", []),
        entry(4),
        "junk",
      ],
    });
    const replayed = places.received.map(({ message }) => [message.type, message.frame.replaySeq]);
    expect(replayed).toEqual([
      ["stream_token", 3],
      ["stream_token", 4],
      ["stream_token", 5],
    ]);
    expect(places.received[0]?.message.frame).toEqual({
      type: "stream_token",
      data: { n: 3 },
      replaySeq: 3,
    });
    expect(lastSeq()).toBe(5);
  });

  it("keeps equal numbers in the order given", () => {
    acknowledge({
      missedMessages: [
        { replaySeq: 2, type: "stream_token", data: { n: "first" } },
        { replaySeq: 1, type: "stream_start", data: {} },
        { replaySeq: 2, type: "stream_token", data: { n: "second" } },
      ],
    });
    expect(places.received.map(({ message }) => message.record.n ?? message.type)).toEqual([
      "stream_start",
      "first",
      "second",
    ]);
  });
});

describe("hello_ack", () => {
  it("names the runtime session and hydrates what this desktop may do", () => {
    useConnectionStore.getState().setRuntimeState("awaiting_handshake");
    acknowledge({
      capabilities: ["chat", "", 3, "mcp"],
      features: { client: { mcp: true }, role: { x: "yes" } },
      planTier: " pro-plus ",
    });
    expect(useSessionStore.getState().runtimeSessionId).toBe("rs-1");
    expect(useConnectionStore.getState().runtimeState).toBe("ready");
    expect(useCapabilityStore.getState()).toMatchObject({
      hydrated: true,
      capabilities: ["chat", "mcp"],
      features: { global: {}, role: {}, client: { mcp: true } },
      planTier: "PRO_PLUS",
    });
  });

  it("without a session id keeps waiting, and targeted messages wait with it", () => {
    useConnectionStore.getState().setRuntimeState("awaiting_handshake");
    deliver({ type: "hello_ack", sessionToken: "t" });
    expect(useConnectionStore.getState().runtimeState).toBe("awaiting_handshake");
    deliver({ type: "ai.tdd.phase", data: { targetSession: "rs-1" } });
    deliver({ type: "ai.tdd.phase", data: {} });
    acknowledge();
    deliver({ type: "ai.tdd.phase", data: { targetSession: "rs-1" } });
    expect(places.received.map(({ message }) => message.record.targetSession ?? "none")).toEqual([
      "none",
      "rs-1",
    ]);
  });

  it.each([
    ["PRO", "PRO"],
    ["pro plus", "PRO_PLUS"],
    ["Pro--Plus", "PRO_PLUS"],
    ["enterprise", "ENTERPRISE"],
    ["platinum", null],
    [7, null],
  ])("reads the plan tier %j as %j", (value, tier) => {
    expect(normalizePlanTier(value)).toBe(tier);
  });

  it.each([
    [undefined, undefined],
    [[], undefined],
    [{}, { global: {}, role: {}, client: {} }],
    [
      { global: { a: true }, client: [true] },
      { global: { a: true }, role: {}, client: {} },
    ],
    [{ client: { a: true, b: 1 } }, { global: {}, role: {}, client: {} }],
  ])("reads the features %j as %j", (value, features) => {
    expect(normalizeFeatures(value)).toEqual(features);
  });
});
