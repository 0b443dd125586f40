// The gateway's questions about this desktop's conversations, answered through the real dispatch.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useSessionStore } from "../../stores/session-store";
import type { ChatMessage, ConversationRecord } from "../../types/session";
import { deliver, startGatewayHarness, type GatewayHarness } from "../test-support";

let gateway: GatewayHarness;

const WORKSPACE = { path: "/w/a", name: "a" };

function record(id: string, updatedAt: number, workspacePath?: string): ConversationRecord {
  const messages: ChatMessage[] = [
    { id: `${id}-1`, role: "user", content: `question ${id}`, ts: updatedAt - 1 },
    { id: `${id}-2`, role: "assistant", content: "x".repeat(150), ts: updatedAt, model: "m" },
  ];
  return {
    id,
    title: id === "untitled" ? "" : `Title ${id}`,
    createdAt: updatedAt - 1,
    updatedAt,
    messageCount: messages.length,
    ...(workspacePath === undefined ? {} : { workspacePath }),
    messages,
  };
}

beforeEach(() => {
  gateway = startGatewayHarness();
  useSessionStore.setState({ workspace: WORKSPACE });
});

afterEach(() => uninstallNativeDouble());

/** Asks the page and waits for its one answer. */
async function ask(type: string, data: Record<string, unknown>) {
  const before = gateway.sent().length;
  deliver({ type, data });
  await vi.waitFor(() => expect(gateway.sent().length).toBe(before + 1));
  const answer = gateway.sent().at(-1) as { type: string; data: Record<string, unknown> };
  return answer;
}

describe("conversation history", () => {
  it.each([
    [0, 1],
    [250, 100],
    ["10", 50],
    [7.9, 7],
    [undefined, 50],
  ])("limit %j sends at most %i previews", async (limit, most) => {
    const many = Array.from({ length: 120 }, (_, i) => record(`c${String(i)}`, 1_000 + i));
    useSessionStore.setState({ conversations: many });
    const { type, data } = await ask("get_conversation_history", {
      requestId: "q1",
      ...(limit === undefined ? {} : { limit }),
    });
    expect(type).toBe("conversation_history_response");
    expect(data).toMatchObject({ requestId: "q1", success: true, totalCount: most });
    expect(data.conversations).toHaveLength(most);
  });

  it("lists this workspace's conversations with the open one live and first", async () => {
    useSessionStore.setState({
      conversations: [
        record("elsewhere", 900, "/w/b"),
        record("untitled", 800),
        record("open", 100, WORKSPACE.path),
      ],
      conversationId: "open",
      currentMode: "agent",
      // Live messages not yet written to the stored record.
      messages: [
        { id: "l1", role: "assistant", content: "hello first", ts: 2_000 },
        { id: "l2", role: "user", content: "later question", ts: 3_000 },
      ],
    });
    const { data } = await ask("get_conversation_history", {});
    expect(typeof data.requestId).toBe("string");
    expect(data.conversations).toEqual([
      {
        id: "open",
        title: "later question",
        mode: "agent",
        messageCount: 2,
        createdAt: new Date(2_000).toISOString(),
        updatedAt: new Date(3_000).toISOString(),
        lastMessage: "later question",
        metadata: { sourceSurface: "desktop_app" },
      },
      expect.objectContaining({
        id: "untitled",
        title: "Desktop conversation",
        mode: "aiChat",
        lastMessage: "x".repeat(100),
      }),
    ]);
  });

  it("answers a request for another workspace with the mismatch", async () => {
    const { data } = await ask("get_conversation_history", {
      requestId: "q2",
      workspaceId: "desktop:/w/b",
    });
    expect(data).toEqual({
      requestId: "q2",
      success: false,
      conversations: [],
      error: "Workspace mismatch: this desktop runtime does not own the requested workspace",
    });
  });
});

describe("one conversation", () => {
  it("answers the open conversation from its live messages", async () => {
    useSessionStore.setState({
      conversations: [record("open", 100)],
      conversationId: "open",
      messages: [
        {
          id: "l1",
          role: "user",
          content: "with a file",
          ts: 5_000,
          attachments: [{ id: "f", name: "f.txt", type: "text/plain", size: 1, content: "eA==" }],
        },
      ],
    });
    const { data } = await ask("get_conversation", { requestId: "q3", conversationId: "open" });
    expect(data).toMatchObject({
      requestId: "q3",
      conversationId: "open",
      success: true,
      error: null,
      conversation: {
        id: "open",
        title: "with a file",
        mode: "aiChat",
        metadata: { sourceSurface: "desktop_app" },
        messages: [
          {
            id: "l1",
            role: "user",
            content: "with a file",
            timestamp: new Date(5_000).toISOString(),
            images: [{ id: "f", content: "eA==" }],
          },
        ],
      },
    });
  });

  it.each([
    ["another workspace", { conversationId: "c1", workspaceId: "desktop:/w/b" }, "c1"],
    ["an unknown id", { conversationId: "nope" }, "nope"],
    ["no id", {}, null],
  ])("answers not found for %s", async (_name, request, conversationId) => {
    useSessionStore.setState({ conversations: [record("c1", 100)] });
    const { data } = await ask("get_conversation", { requestId: "q4", ...request });
    expect(data).toMatchObject({
      requestId: "q4",
      conversationId,
      success: false,
      conversation: null,
      error: "Conversation not found on this desktop runtime",
    });
  });
});
