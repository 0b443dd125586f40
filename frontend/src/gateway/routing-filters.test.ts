import { beforeEach, describe, expect, it } from "vitest";
import type { RuntimeConnectionState } from "../stores/connection-store";
import { useConnectionStore } from "../stores/connection-store";
import { useSessionStore } from "../stores/session-store";
import {
  matchesRuntimeSession,
  matchesWorkspaceScope,
  shouldHandleConversationEvent,
  shouldTrackConversationPayload,
  workspaceMatchesRequest,
} from "./routing-filters";

beforeEach(() => {
  useSessionStore.getState().reset();
  useConnectionStore.getState().reset();
});

describe("matchesRuntimeSession", () => {
  it.each<[string, unknown, string | null, RuntimeConnectionState, boolean]>([
    ["untargeted", undefined, "rs-1", "ready", true],
    ["an empty target", "", "rs-1", "ready", true],
    ["a target that is no text", 5, "rs-1", "ready", true],
    ["this session", "rs-1", "rs-1", "ready", true],
    ["another session", "rs-2", "rs-1", "ready", false],
    ["a target while no session is known", "rs-2", null, "idle", true],
    ["a target during the handshake", "rs-2", null, "awaiting_handshake", false],
    ["untargeted during the handshake", undefined, null, "awaiting_handshake", true],
  ])("%s", (_name, targetSession, runtimeSessionId, runtimeState, expected) => {
    useSessionStore.setState({ runtimeSessionId });
    useConnectionStore.getState().setRuntimeState(runtimeState);
    expect(matchesRuntimeSession({ targetSession })).toBe(expected);
  });
});

describe("shouldTrackConversationPayload", () => {
  it.each<
    [
      string,
      string | null,
      Record<string, unknown>,
      Partial<ReturnType<typeof useSessionStore.getState>>,
      boolean,
    ]
  >([
    ["no id, no active conversation", null, {}, {}, true],
    ["no id from a phone, no active conversation", null, { sourceDevice: "mobile" }, {}, false],
    ["no id while a conversation is active", null, {}, { conversationId: "c-1" }, false],
    ["the active conversation", "c-1", {}, { conversationId: "c-1" }, true],
    ["another conversation", "c-2", {}, { conversationId: "c-1" }, false],
    ["any conversation while none is active", "c-2", {}, {}, true],
    ["a phone's conversation while none is active", "c-2", { sourceDevice: "mobile" }, {}, false],
    [
      "a phone's message of the active conversation",
      "c-1",
      { sourceDevice: "mobile" },
      { conversationId: "c-1" },
      true,
    ],
    [
      "a conversation deleted here",
      "c-1",
      {},
      { conversationId: "c-1", deletedConversationIds: ["c-1"] },
      false,
    ],
    [
      "anything while a new chat has no id yet",
      "c-1",
      {},
      { localNewConversationPending: true },
      false,
    ],
    [
      "no id while a new chat has no id yet",
      null,
      {},
      { localNewConversationPending: true },
      false,
    ],
  ])("%s", (_name, conversationId, record, session, expected) => {
    useSessionStore.setState(session);
    expect(shouldTrackConversationPayload(conversationId, record)).toBe(expected);
  });

  it("adopts the message's conversation when none is active, and only then", () => {
    expect(shouldHandleConversationEvent({ conversationId: "c-7" })).toBe(true);
    expect(useSessionStore.getState().conversationId).toBe("c-7");
    expect(shouldHandleConversationEvent({ conversationId: "c-8" })).toBe(false);
    expect(useSessionStore.getState().conversationId).toBe("c-7");
  });
});

describe("workspace scope and the stricter request gate", () => {
  const open = { path: "/w/a", name: "a" };
  it.each([
    ["no workspace id", undefined, open, true, true],
    ["the open workspace", "desktop:/w/a", open, true, true],
    ["another workspace", "desktop:/w/b", open, false, false],
    ["the bare path of the open workspace", "/w/a", open, false, false],
    ["another workspace while none is open", "desktop:/w/b", null, true, false],
  ])("%s", (_name, workspaceId, workspace, scope, request) => {
    useSessionStore.setState({ workspace });
    expect(matchesWorkspaceScope({ workspaceId })).toBe(scope);
    expect(workspaceMatchesRequest({ workspaceId })).toBe(request);
  });
});
