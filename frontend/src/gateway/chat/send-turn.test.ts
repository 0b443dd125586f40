// The chat turn's road from the send function to the gateway, through the real stores and the
// bridge double: what is refused, what answers a waiting approval, what goes out and in which
// order, and what the user sees.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uninstallNativeDouble } from "../../lib/native/testing";
import { useApprovalStore } from "../../stores/approval-store";
import { batchApproval, singleApproval } from "../../lib/approvals/approval-testing";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { startGatewayHarness, type GatewayHarness } from "../test-support";
import {
  AGENT_NEEDS_FOLDER,
  APPROVAL_WAITING,
  CASCADE_NEEDS_FOLDER,
  HAND_OVER_FAILED,
  RUNTIME_NOT_READY,
  sendChatTurn,
} from "./send-turn";
import { selectedContextPlace } from "./store-places";

let gateway: GatewayHarness;
const WORKSPACE = { path: "/w/app", name: "app" };

beforeEach(() => {
  gateway = startGatewayHarness();
  useTimelineStore.getState().reset();
  useApprovalStore.getState().reset();
  useSessionStore.setState({
    workspace: WORKSPACE,
    runtimeSessionId: "rs-1",
    conversationId: "c-1",
    currentMode: "aiChat",
    permissionMode: "auto_run",
  });
});

afterEach(() => uninstallNativeDouble());

const sentTypes = () => gateway.sent().map((frame) => frame.type);
const notices = () =>
  useTimelineStore
    .getState()
    .timeline.filter((item) => item.kind === "system-notice")
    .map((item) => ("text" in item ? item.text : ""));
const userTexts = () =>
  useTimelineStore
    .getState()
    .timeline.filter((item) => item.kind === "user-text")
    .map((item) => ("content" in item ? item.content : ""));

const approval = singleApproval;

describe("refusals", () => {
  it.each([
    [
      "no runtime session: error line only, locale still stored",
      { runtimeSessionId: null },
      "Merhaba, şu hatayı düzeltir misin?",
      RUNTIME_NOT_READY,
      false,
    ],
    [
      "agent mode without a folder",
      { currentMode: "agent", workspace: null },
      "hi",
      AGENT_NEEDS_FOLDER,
      true,
    ],
    [
      "cascade mode without a folder",
      { currentMode: "cascade", workspace: null },
      "hi",
      CASCADE_NEEDS_FOLDER,
      true,
    ],
  ] as const)("%s", async (_name, state, text, error, noticeShown) => {
    useSessionStore.setState(state);
    await expect(sendChatTurn(text)).resolves.toBe("refused");
    expect(gateway.sent()).toEqual([]);
    expect(useConnectionStore.getState().lastError).toBe(error);
    expect(notices()).toEqual(noticeShown ? [error] : []);
    expect(useSessionStore.getState().messages).toEqual([]);
    if ("runtimeSessionId" in state) {
      expect(useSessionStore.getState().conversationLocale).toBe("tr");
    }
  });

  it("an empty turn without attachments does nothing", async () => {
    await expect(sendChatTurn("   ")).resolves.toBe("refused");
    expect(gateway.sent()).toEqual([]);
    expect(useConnectionStore.getState().lastError).toBeNull();
  });
});

describe("replies to a waiting approval", () => {
  it.each([
    ["EVET.", "approved"],
    ["yes!!!", "approved"],
    ["DO IT", "approved"],
    ["İptal", "rejected"],
  ])("%j sends one decision %s and shows the reply", async (text, decision) => {
    useApprovalStore.setState({ pending: [approval("ap-1", { toolRunId: "run-1" })] });
    await expect(sendChatTurn(text)).resolves.toBe("sent");
    expect(gateway.sent()).toEqual([
      {
        type: "tool_approval_decision",
        data: { toolRunId: "run-1", decision, conversationId: "c-1" },
      },
    ]);
    expect(userTexts()).toEqual([text]);
    expect(useSessionStore.getState().messages.map((m) => m.content)).toEqual([text]);
  });

  it("another word is refused and nothing is sent", async () => {
    useApprovalStore.setState({ pending: [approval("ap-1")] });
    await expect(sendChatTurn("maybe later")).resolves.toBe("refused");
    expect(gateway.sent()).toEqual([]);
    expect(useConnectionStore.getState().lastError).toBe(APPROVAL_WAITING);
    expect(notices()).toEqual([APPROVAL_WAITING]);
    expect(userTexts()).toEqual([]);
  });

  it("one word answers every approval of this conversation and session, batches whole", async () => {
    useApprovalStore.setState({
      pending: [
        approval("ap-1"),
        batchApproval("b-1", { targetSession: "rs-1" }),
        approval("elsewhere", { conversationId: "c-2" }),
        approval("other-desktop", { targetSession: "rs-2" }),
      ],
    });
    await sendChatTurn("hayır");
    expect(gateway.sent()).toEqual([
      {
        type: "tool_approval_decision",
        data: { toolRunId: "ap-1", decision: "rejected", conversationId: "c-1" },
      },
      {
        type: "tool.batch.approval.decision",
        data: {
          batchId: "b-1",
          decisions: { t1: "denied", t2: "denied" },
          conversationId: "c-1",
          targetSession: "rs-1",
        },
      },
    ]);
  });

  it("approvals of other conversations or desktops neither block nor receive a turn", async () => {
    useApprovalStore.setState({
      pending: [
        approval("elsewhere", { conversationId: "c-2" }),
        approval("x", { targetSession: "rs-2" }),
      ],
    });
    await sendChatTurn("yes");
    expect(sentTypes()).toEqual(["ai_chat_stream"]);
  });

  it("an attachment-only turn is never taken as a reply", async () => {
    useApprovalStore.setState({ pending: [approval("ap-1")] });
    const file = { id: "f", name: "yes", type: "text/plain", size: 1, content: "eQ==" };
    await expect(sendChatTurn("", [file])).resolves.toBe("refused");
    expect(useConnectionStore.getState().lastError).toBe(APPROVAL_WAITING);
  });
});

describe("requests", () => {
  it("a new conversation is announced before the turn, which is recorded first", async () => {
    useSessionStore.setState({ conversationId: null });
    await expect(sendChatTurn("  Explain the cache  ")).resolves.toBe("sent");
    const [announce, turn] = gateway.sent() as { type: string; data: Record<string, unknown> }[];
    const conversationId = useSessionStore.getState().conversationId;
    expect(conversationId).toMatch(/^[0-9a-f-]{36}$/);
    expect(announce).toMatchObject({
      type: "set_active_conversation",
      data: { conversationId, targetSession: "rs-1", workspaceId: "desktop:/w/app" },
    });
    expect(Object.keys(announce?.data ?? {})).toEqual([
      "conversationId",
      "targetSession",
      "workspaceId",
      "timestamp",
    ]);
    expect(turn).toMatchObject({
      type: "ai_chat_stream",
      data: {
        message: "Explain the cache",
        conversationId,
        targetSession: "rs-1",
        workspaceRoot: "/w/app",
        history: [],
        permissionMode: "auto_run",
        mode: "aiChat",
        conversationLocale: "en",
      },
    });
    expect(turn?.data.requestId).toBe(turn?.data.messageId);
    expect(useSessionStore.getState().messages).toMatchObject([
      { id: turn?.data.messageId, role: "user", content: "Explain the cache", origin: "desktop" },
    ]);
    expect(userTexts()).toEqual(["Explain the cache"]);
  });

  it("an open conversation sends its history and no announcement", async () => {
    useSessionStore.setState({
      messages: [
        { id: "1", role: "user", content: "q", ts: 1 },
        { id: "2", role: "assistant", content: "  ", ts: 2 },
        { id: "3", role: "assistant", content: "a", ts: 3 },
      ],
    });
    await sendChatTurn("next /lint and /lint /Bad");
    const [turn] = gateway.sent() as { data: Record<string, unknown> }[];
    expect(sentTypes()).toEqual(["ai_chat_stream"]);
    expect(turn?.data.history).toEqual([
      { role: "user", content: "q" },
      { role: "assistant", content: "a" },
    ]);
    expect(turn?.data.invokedSkills).toEqual(["lint"]);
  });

  it.each([
    ["cascade", "auto_run", "hello", "ai_chat_stream", { mode: "aiChat" }],
    ["cascade", "auto_run", "fix the bug in src/app.ts", "cascade.flow.create", {}],
    ["agent", "auto_run", "hello", "ai_chat_stream", { mode: "agent" }],
    ["aiChat", "plan", "hello", "ai.plan.generate", { permissionMode: "plan" }],
    ["cascade", "plan", "fix it", "ai.plan.generate", {}],
  ] as const)(
    "mode %s, permission %s: %j goes out as %s",
    async (mode, permission, text, type, fields) => {
      useSessionStore.setState({ currentMode: mode, permissionMode: permission });
      await sendChatTurn(text);
      expect(gateway.sent()).toMatchObject([{ type, data: fields }]);
    },
  );

  it("an attachment-only turn sends the attachment prompt with the files", async () => {
    const files = [
      { id: "a", name: "a.png", type: "image/png", size: 1, content: "AA==" },
      { id: "b", name: "b.txt", type: "text/plain", size: 1, content: "Yg==" },
    ];
    await sendChatTurn(" ", files);
    expect(gateway.sent()).toMatchObject([
      {
        type: "ai_chat_stream",
        data: { message: "Please review the attached files: a.png, b.txt", images: files },
      },
    ]);
    expect(useSessionStore.getState().messages[0]?.attachments).toEqual(files);
  });

  it("picked files travel as context; unreadable and empty ones are left out", async () => {
    gateway.native.handle("workspace_read_file", ({ path }) => {
      if (path === "gone.ts") throw new Error("not found");
      return path === "empty.ts" ? "" : `text of ${String(path)}`;
    });
    const pick = {
      source: "desktop_context_picker" as const,
      files: ["a.ts", "gone.ts", "empty.ts", "a.ts"].map((relPath) => ({
        path: `/w/app/${relPath}`,
        relPath,
        name: relPath,
      })),
      todos: [],
    };
    const undo = selectedContextPlace.fill({ payload: () => pick });
    try {
      await sendChatTurn("look");
    } finally {
      undo();
    }
    expect(gateway.sent()[0]?.data).toMatchObject({
      context: {
        workspaceRoot: "/w/app",
        files: [{ path: "a.ts", content: "text of a.ts" }],
        selectedWorkspaceContext: pick,
      },
    });
  });

  it("a failed hand-over is shown once, rejects, and keeps the recorded turn", async () => {
    gateway.native.handle("ws_send", () => {
      throw new Error("gateway client is not running");
    });
    const expected = `${HAND_OVER_FAILED}gateway client is not running`;
    await expect(sendChatTurn("first")).rejects.toThrow();
    await expect(sendChatTurn("second")).rejects.toThrow();
    expect(useConnectionStore.getState().lastError).toBe(expected);
    expect(notices()).toEqual([expected]);
    expect(userTexts()).toEqual(["first", "second"]);
  });
});
