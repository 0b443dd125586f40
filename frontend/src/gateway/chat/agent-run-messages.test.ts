// The agent run's own messages through the page's real dispatch: the final response and the
// work log, as the timeline and the conversation store keep them.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { pageAtomStore } from "../../atoms/atom-store";
import { streamingMessageAtom } from "../../atoms/streaming-atoms";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { deliver, startGatewayHarness } from "../test-support";
import { freeReplyId } from "./agent-response";
import { resetStreamTrackers } from "./stream-handlers";

const timeline = () => useTimelineStore.getState().timeline;
const stored = () => useSessionStore.getState().messages;
const send = (type: string, data: Record<string, unknown>) =>
  deliver({ type, data: { conversationId: "c1", ...data } });

beforeEach(() => {
  startGatewayHarness();
  useTimelineStore.getState().reset();
  resetStreamTrackers();
  pageAtomStore.set(streamingMessageAtom, null);
  useSessionStore.getState().setConversationId("c1");
});
afterEach(() => {
  uninstallNativeDouble();
});

describe("agent_response", () => {
  it("adds nothing when it repeats the last reply, and a reply of its own with a new text", () => {
    send("stream_start", { messageId: "r1" });
    send("stream_token", { messageId: "r1", text: "Done." });
    send("stream_complete", { messageId: "r1" });
    send("agent_response", { messageId: "r2", response: "Done." });
    expect(stored().map((message) => message.id)).toEqual(["r1"]);
    expect(timeline()).toHaveLength(1);

    send("agent_response", { requestId: "r3", answer: "Also fixed the test.", model: "m1" });
    expect(stored().at(-1)).toMatchObject({
      id: "r3",
      role: "assistant",
      content: "Also fixed the test.",
      origin: "desktop",
      model: "m1",
    });
    expect(timeline().at(-1)).toMatchObject({
      kind: "assistant-text",
      id: "r3",
      content: "Also fixed the test.",
      origin: "desktop",
      model: "m1",
    });
  });

  it("replaces the text of the reply that still streams, and nothing else", () => {
    send("stream_start", { messageId: "r1" });
    send("stream_token", { messageId: "r1", text: "Part" });
    send("agent_response", { messageId: "r1", fullResponse: "The whole answer" });
    expect(pageAtomStore.get(streamingMessageAtom)?.content).toBe("The whole answer");
    expect(timeline()).toMatchObject([{ id: "r1", content: "The whole answer", streaming: true }]);
    expect(stored()).toEqual([]);
  });

  it("gives a response without ids a fresh id, and a taken id a free one", () => {
    send("agent_response", { text: "first" });
    send("agent_response", { text: "second" });
    const ids = stored().map((message) => message.id);
    expect(new Set(ids).size).toBe(2);
    expect(timeline().map((item) => item.id)).toEqual(ids);

    send("agent_response", { messageId: ids[0], content: "third" });
    expect(stored().at(-1)).toMatchObject({ id: `assistant:${ids[0]}`, content: "third" });
  });

  it.each([
    [[], "a"],
    [["a"], "assistant:a"],
    [["a", "assistant:a", "assistant:a:2"], "assistant:a:3"],
  ])("with %j taken, a free id for a is %s", (taken, expected) => {
    expect(freeReplyId("a", new Set(taken))).toBe(expected);
  });

  it("ignores a response without text or of another conversation", () => {
    send("agent_response", { messageId: "r1", response: "" });
    send("agent_response", { messageId: "r2", response: "x", conversationId: "c2" });
    expect(stored()).toEqual([]);
    expect(timeline()).toEqual([]);
  });
});

describe("agent.worklog", () => {
  it("updates one item per tool call and stage, and makes one per stage", () => {
    send("agent.worklog", { toolCallId: "t1", stage: "action", title: "Run tests" });
    send("agent.worklog", { toolCallId: "t1", stage: "action", status: "completed" });
    send("agent.worklog", { toolCallId: "t1", stage: "result", status: "failed" });
    send("agent.worklog", { title: "Untied" });
    expect(timeline()).toMatchObject([
      {
        kind: "agent-worklog",
        id: "agent-worklog:t1:action",
        status: "completed",
        title: "Working",
      },
      { kind: "agent-worklog", id: "agent-worklog:t1:result", status: "failed" },
      { kind: "agent-worklog", title: "Untied", stage: "action", status: "running" },
    ]);
  });
});
