// The chat's gateway handlers driven through the page's real dispatch, as relayed frames.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { pageAtomStore } from "../../atoms/atom-store";
import { streamingMessageAtom } from "../../atoms/streaming-atoms";
import { uninstallNativeDouble } from "../../lib/native/testing";
import type { SkillActivation } from "../../lib/response-markers";
import type { AssistantTextItem } from "../../lib/timeline-types";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { deliver, startGatewayHarness } from "../test-support";
import type { ContextUsage } from "./context-usage";
import { resetStreamTrackers } from "./stream-handlers";
import { contextUsagePlace, skillActivationPlace } from "./store-places";

const timeline = () => useTimelineStore.getState().timeline;
const assistant = (id: string) =>
  timeline().find(
    (item): item is AssistantTextItem => item.kind === "assistant-text" && item.id === id,
  );
const stored = () => useSessionStore.getState().messages;

const USAGE: ContextUsage = {
  usedTokens: 900,
  budgetTokens: 1000,
  percent: 90,
  model: "m",
  provider: "p",
  state: "warn",
  segments: { systemPrompt: 100, tools: 200, history: 300, currentTurn: 300 },
};

let usage: [string, ContextUsage][];
let activations: SkillActivation[][];
const undo: (() => void)[] = [];

beforeEach(() => {
  startGatewayHarness();
  useTimelineStore.getState().reset();
  resetStreamTrackers();
  pageAtomStore.set(streamingMessageAtom, null);
  usage = [];
  activations = [];
  undo.push(
    contextUsagePlace.fill({ setForConversation: (id, report) => usage.push([id, report]) }),
    skillActivationPlace.fill({ setLastTurnActivations: (list) => activations.push(list) }),
  );
});

afterEach(() => {
  undo.splice(0).forEach((step) => step());
  uninstallNativeDouble();
});

function stream(type: string, data: Record<string, unknown>): void {
  deliver({ type, data });
}

describe("a streamed reply", () => {
  it("grows, completes with its routing and totals, and is stored once", () => {
    stream("stream_start", { messageId: "r1", conversationId: "c1", model: "m1" });
    stream("stream_token", { messageId: "r1", conversationId: "c1", text: "Hel" });
    stream("ai.stream.chunk", { conversationId: "c1", delta: "lo" });
    expect(assistant("r1")).toMatchObject({ content: "Hello", streaming: true });
    stream("stream_complete", {
      messageId: "r1",
      conversationId: "c1",
      surfaceMode: " Agent ",
      executionRoute: "fast",
      modelTier: "complex",
      workflowPhase: "sideways",
      totalTokens: 42,
      cost: 0.25,
      contextUsage: USAGE,
    });
    expect(assistant("r1")).toMatchObject({
      content: "Hello",
      streaming: false,
      model: "m1",
      totalTokens: 42,
      cost: 0.25,
      routing: { surfaceMode: " Agent ", executionRoute: "fast", modelTier: "complex" },
    });
    expect(assistant("r1")?.routing?.workflowPhase).toBeUndefined();
    expect(stored()).toMatchObject([
      { id: "r1", role: "assistant", content: "Hello", model: "m1" },
    ]);
    expect(useSessionStore.getState().conversationId).toBe("c1");
    expect(usage).toEqual([["c1", USAGE]]);
    expect(useTimelineStore.getState().activeStreamItemId).toBeNull();
    expect(pageAtomStore.get(streamingMessageAtom)).toBeNull();
  });

  it("keeps two conversations' chunks apart by conversation id alone", () => {
    const session = useSessionStore.getState();
    session.setConversationId("a");
    stream("stream_start", { messageId: "ra", conversationId: "a" });
    session.setConversationId("b");
    stream("stream_start", { messageId: "rb", conversationId: "b" });
    stream("stream_token", { conversationId: "b", text: "for b" });
    session.setConversationId("a");
    // "rb" is the active item; the chunk still belongs to the reply of its own conversation.
    stream("stream_token", { conversationId: "a", text: "for a" });
    expect(useTimelineStore.getState().activeStreamItemId).toBe("rb");
    expect(assistant("ra")?.content).toBe("for a");
    expect(assistant("rb")?.content).toBe("for b");
  });

  it("sends a chunk without ids to the only reply that started without a conversation", () => {
    stream("stream_start", { messageId: "loose" });
    useTimelineStore.getState().beginStream({ id: "other" });
    stream("stream_token", { token: "x" });
    expect(assistant("loose")?.content).toBe("x");
    expect(assistant("other")?.content).toBe("");
  });

  it("replaces the streamed text with the final one, markers unwrapped, activations from the raw text", () => {
    const final =
      '[QUOR_SKILL_ACTIVATE slug="pdf-tools"]\nNeed PDF parsing\n[/QUOR_SKILL_ACTIVATE]\nDone [/QUOR_TDD]';
    stream("stream_start", { messageId: "r1" });
    stream("stream_token", { messageId: "r1", text: "draft" });
    stream("stream_complete", { messageId: "r1", fullResponse: final, response: "ignored" });
    expect(assistant("r1")?.content).toBe("Need PDF parsing\nDone ");
    expect(stored()).toMatchObject([{ id: "r1", content: "Need PDF parsing\nDone " }]);
    expect(activations).toEqual([[{ slug: "pdf-tools", reason: "Need PDF parsing" }]]);
  });

  it("shows and stores a completion whose start was never seen", () => {
    stream("ai.stream.complete", { requestId: "late", answer: "All done", sourceDevice: "vscode" });
    expect(assistant("late")).toMatchObject({
      content: "All done",
      streaming: false,
      origin: "vscode",
    });
    expect(stored()).toMatchObject([{ id: "late", content: "All done", origin: "desktop" }]);
  });

  it("adds nothing when a completion is replayed after a resume", () => {
    stream("stream_start", { messageId: "r1", conversationId: "c1" });
    stream("stream_token", { messageId: "r1", conversationId: "c1", text: "Hi" });
    const completion = { messageId: "r1", conversationId: "c1", fullResponse: "Hi there" };
    stream("stream_complete", completion);
    deliver({
      type: "hello_ack",
      sessionId: "s2",
      sessionToken: "t2",
      missedMessages: [{ replaySeq: 3, type: "stream_complete", data: completion }],
    });
    stream("stream_complete", completion);
    expect(stored()).toHaveLength(1);
    expect(timeline().filter((item) => item.kind === "assistant-text")).toHaveLength(1);
    expect(assistant("r1")?.content).toBe("Hi there");
  });

  it("leaves context usage alone without a complete report or a conversation", () => {
    stream("stream_complete", { messageId: "x", text: "a", contextUsage: USAGE });
    stream("stream_complete", {
      messageId: "y",
      text: "b",
      conversationId: "c",
      contextUsage: { ...USAGE, segments: { tools: 1 } },
    });
    stream("context.usage.update", {
      conversationId: "c",
      contextUsage: { ...USAGE, percent: "90" },
    });
    stream("context.usage.update", { conversationId: "c", contextUsage: USAGE });
    expect(usage).toEqual([["c", USAGE]]);
  });
});

describe("a failed reply", () => {
  it("before any chunk stores an empty reply and shows an empty item above the notice", () => {
    stream("stream_start", { messageId: "r1" });
    stream("stream_error", { messageId: "r1", message: "model overloaded" });
    expect(stored()).toMatchObject([{ id: "r1", role: "assistant", content: "" }]);
    expect(timeline()).toMatchObject([
      { kind: "assistant-text", id: "r1", content: "", streaming: false },
      { kind: "system-notice", variant: "error", text: "model overloaded" },
    ]);
    expect(useConnectionStore.getState().lastError).toBe("model overloaded");
  });

  it("stores and shows its partial text without marker tags", () => {
    stream("stream_start", { messageId: "r1" });
    stream("stream_token", { messageId: "r1", text: "[QUOR_TDD]red" });
    stream("ai.stream.error", { code: "SOMETHING" });
    expect(stored()).toMatchObject([{ id: "r1", content: "red" }]);
    expect(assistant("r1")).toMatchObject({ content: "red", streaming: false });
    expect(timeline().at(-1)).toMatchObject({ kind: "system-notice", text: "stream error" });
  });

  it.each([
    [
      "BYOK_NO_KEY",
      "",
      "BYOK key not stored for this provider. Open Settings → AI Models → BYOK and store a key for the active provider, then try again. Open Settings → AI Models → BYOK to fix.",
    ],
    [
      "BYOK_RATE_LIMITED",
      "Try in a minute",
      "Provider rate-limited your BYOK request. Try in a minute",
    ],
    ["NOT_A_BYOK_CODE", "Raw text", "Raw text"],
  ])("with code %s and message %j shows its notice", (code, message, notice) => {
    stream("stream_error", { code, ...(message === "" ? {} : { message }) });
    expect(useConnectionStore.getState().lastError).toBe(notice);
    expect(timeline()).toMatchObject([{ kind: "system-notice", variant: "error", text: notice }]);
  });
});

describe("conversation messages", () => {
  function typedHere(content: string): void {
    useSessionStore.getState().setConversationId("c1");
    useSessionStore
      .getState()
      .appendMessage({ id: "local", role: "user", content, ts: Date.now(), origin: "desktop" });
  }

  it.each([
    ["an echo without origin within 10 s", {}, 0, 1],
    ["an echo from this desktop within 10 s", { sourceDevice: "desktop" }, 9_000, 1],
    ["the same words 11 s later", {}, 11_000, 2],
    ["the same words typed on the phone", { sourceDevice: "mobile" }, 1_000, 1],
  ])("%s is stored %i time(s) in all", (_name, extra, laterMs, count) => {
    typedHere("hello");
    stream("user_message", {
      conversationId: "c1",
      messageId: "echo",
      message: "hello",
      timestamp: Date.now() + laterMs,
      ...extra,
    });
    expect(stored()).toHaveLength(count);
    // The timeline shows it under its own id either way.
    expect(timeline().map((item) => item.id)).toEqual(["echo"]);
  });

  it("a phone's turn repeating the phone's earlier turn is stored again", () => {
    useSessionStore.getState().setConversationId("c1");
    const turn = { conversationId: "c1", message: "again", sourceDevice: "mobile" };
    stream("user_message", { ...turn, messageId: "m1", timestamp: 1_000 });
    stream("user_message", { ...turn, messageId: "m2", timestamp: 2_000 });
    expect(stored().map((message) => message.id)).toEqual(["m1", "m2"]);
  });

  it.each([
    ["<routing_context>x</routing_context><USER_REQUEST>\n  fix it \n</User_Request>", "fix it"],
    ["<workspace_root>/w</workspace_root> run the tests", "Internal runtime context hidden"],
    ["<user_request>   </user_request>", "Internal runtime context hidden"],
    ["<user_request>never closed", "Internal runtime context hidden"],
    ["  plain words [QUOR_TDD]kept[/QUOR_TDD] ", "  plain words kept "],
  ])("shows %j as %j", (message, shown) => {
    stream("user_message", { conversationId: "c1", message, timestamp: 5 });
    expect(timeline()).toMatchObject([{ kind: "user-text", content: shown }]);
    expect(stored()).toMatchObject([{ id: `user:c1:5:${shown}`, content: shown, ts: 5 }]);
  });

  it("stores a turn's attachments with their content and shows them without it", () => {
    stream("user_message", {
      conversationId: "c1",
      content: "see",
      images: [
        { id: "i1", name: "a.txt", type: "text/plain", size: 3, content: "AAAA" },
        { id: "bad" },
      ],
    });
    expect(stored()[0]?.attachments).toMatchObject([{ id: "i1", content: "AAAA" }]);
    const shown = timeline()[0];
    expect(shown).toMatchObject({ attachments: [{ id: "i1", name: "a.txt" }] });
    expect(JSON.stringify(shown)).not.toContain("AAAA");
  });

  it("stores synced messages and shows only the user's", () => {
    const sync = (message: unknown) =>
      stream("sync_conversation_message", { conversationId: "c1", message });
    sync({ role: "assistant", content: "from the phone", messageId: "s1", timestamp: 10 });
    sync({ role: "user", content: "question", timestamp: 20 });
    sync({ role: "system", content: "nope" });
    sync({ role: "user", content: "" });
    expect(stored().map((message) => message.id)).toEqual(["s1", "user:c1:20:question"]);
    expect(timeline().map((item) => item.kind)).toEqual(["user-text"]);
  });

  it("ignores messages of another conversation and of a deleted one", () => {
    useSessionStore.getState().setConversationId("mine");
    stream("user_message", { conversationId: "theirs", message: "x" });
    stream("conversation_created", { conversationId: "theirs" });
    expect(useSessionStore.getState().conversationId).toBe("mine");
    expect(timeline()).toEqual([]);
  });
});

describe("workflow cards", () => {
  it.each([
    [
      "ai.brainstorm.question",
      { content: "Which DB?" },
      { phase: "brainstorm.question", content: "Which DB?" },
    ],
    [
      "ai.brainstorm.approach",
      { content: "Use SQLite" },
      { phase: "brainstorm.approach", content: "Use SQLite" },
    ],
    ["ai.brainstorm.question", { content: "" }, null],
    [
      "ai.verification.result",
      {
        checks: [
          { name: "tests", status: "pass" },
          { detail: "orphan" },
          "junk",
          { status: "fail" },
        ],
      },
      {
        phase: "verification",
        checks: [
          { name: "tests", status: "pass", detail: "" },
          { name: "", status: "fail", detail: "" },
        ],
      },
    ],
    ["ai.verification.result", { checks: [{ detail: "x" }, 3] }, null],
    [
      "ai.tdd.phase",
      { detail: "writing a failing test" },
      { phase: "tdd", tddPhase: "unknown", detail: "writing a failing test" },
    ],
  ])("%s %j", (type, data, card) => {
    stream(type, data);
    if (card === null) expect(timeline()).toEqual([]);
    else expect(timeline()).toMatchObject([{ kind: "workflow-phase", ...card }]);
  });
});

describe("session notices and the agent's work log", () => {
  it("reach the timeline", () => {
    stream("balance_warning", { message: "Top up soon" });
    stream("agent.worklog", { id: "w1", stage: "inspect", status: "completed", title: "Read" });
    stream("agent.worklog", { id: "w1", stage: "inspect", status: "failed", title: "Read" });
    expect(timeline()).toMatchObject([
      { kind: "system-notice", variant: "info", text: "Top up soon" },
      { kind: "agent-worklog", id: "w1", status: "failed" },
    ]);
  });
});
