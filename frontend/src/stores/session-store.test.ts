import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installStoreDouble, type StoreDouble } from "../lib/native/store-testing";
import { installNativeDouble, uninstallNativeDouble } from "../lib/native/testing";
import type { ChatMessage, ConversationRecord } from "../types/session";
import { useAuthStore, type User } from "./auth-store";
import { testUser } from "./auth-testing";
import { useSessionStore } from "./session-store";

const ALICE = testUser("alice");
const ws = (n: number) => ({ path: `/work/p${n}`, name: `p${n}` });
const msg = (
  id: string,
  ts: number,
  content = `text ${id}`,
  role: ChatMessage["role"] = "user",
): ChatMessage => ({
  id,
  role,
  content,
  ts,
});
const conv = (
  id: string,
  updatedAt: number,
  extra: Partial<ConversationRecord> = {},
): ConversationRecord => ({
  id,
  title: `title ${id}`,
  createdAt: 1,
  updatedAt,
  messageCount: 1,
  messages: [msg(`${id}-m`, updatedAt)],
  ...extra,
});

let store: StoreDouble;
const prefs = () => store.files.get("prefs.json") ?? {};
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

async function hydrateWith(contents: Record<string, unknown>, user: User | null = ALICE) {
  store = installStoreDouble(installNativeDouble(), { "prefs.json": contents });
  if (user !== null) useAuthStore.getState().setSession({ accessToken: "t", user });
  await useSessionStore.getState().hydrate();
  return useSessionStore.getState();
}

beforeEach(() => {
  useAuthStore.getState().reset();
  useSessionStore.getState().reset();
});
afterEach(() => uninstallNativeDouble());

describe("session store hydrate", () => {
  it("keeps the newer user's state when the previous user's slower load ends last", async () => {
    const bob: User = { ...ALICE, id: "bob" };
    const double = installNativeDouble();
    store = installStoreDouble(double, {
      "prefs.json": {
        "session.workspace": ws(1),
        "session.workspace.by_user.bob": ws(2),
      },
    });
    // Alice adopts the legacy workspace, and her load waits on that save until released.
    let releaseSave: () => void = () => undefined;
    const saved = new Promise<void>((resolve) => (releaseSave = resolve));
    double.handle("plugin:store|save", () => saved.then(() => null));
    useAuthStore.getState().setSession({ accessToken: "t", user: ALICE });
    const alicesLoad = useSessionStore.getState().hydrate();
    await flush();

    useAuthStore.getState().setSession({ accessToken: "t", user: bob });
    useSessionStore.getState().reset();
    await useSessionStore.getState().hydrate();
    expect(useSessionStore.getState().workspace).toEqual(ws(2));

    releaseSave();
    await alicesLoad;
    expect(useSessionStore.getState().workspace).toEqual(ws(2));
    expect(useSessionStore.getState().hydrated).toBe(true);
  });

  it.each([
    [
      "recent workspaces keep valid entries, at most six",
      "session.recent_workspaces.by_user.alice",
      [ws(1), { path: 3 }, ws(2), ws(3), ws(4), ws(5), ws(6), ws(7)],
      "recentWorkspaces",
      [ws(1), ws(2), ws(3), ws(4), ws(5), ws(6)],
    ],
    [
      "deleted ids keep non-empty unique texts",
      "session.deleted_conversations.by_user.alice",
      ["a", "", 7, "b", "a"],
      "deletedConversationIds",
      ["a", "b"],
    ],
    [
      "deleted ids are cut to 200",
      "session.deleted_conversations.by_user.alice",
      Array.from({ length: 250 }, (_, i) => `d${i}`),
      "deletedConversationIds",
      Array.from({ length: 200 }, (_, i) => `d${i}`),
    ],
    [
      "a workspace without a text name is dropped",
      "session.workspace.by_user.alice",
      { path: "/w" },
      "workspace",
      null,
    ],
  ])("%s", async (_name, key, stored, field, expected) => {
    const state = await hydrateWith({ [key]: stored });
    expect(state[field as keyof typeof state]).toEqual(expected);
    expect(state.hydrated).toBe(true);
  });

  it("cleans stored conversations record by record, newest first, at most 50", async () => {
    const many = Array.from({ length: 60 }, (_, i) => conv(`c${i}`, 1000 + i));
    const state = await hydrateWith({
      "session.conversations.by_user.alice": [
        ...many,
        {
          id: "bad",
          title: "all invalid",
          messages: [{ id: "x", role: "system", content: "", ts: 1 }],
        },
        {
          id: "counted",
          title: "t",
          messageCount: 9,
          messages: [msg("m1", 5), { id: 2 }, msg("m3", 9000)],
        },
      ],
    });
    expect(state.conversations).toHaveLength(50);
    expect(state.conversations[0]).toMatchObject({
      id: "counted",
      createdAt: 5,
      updatedAt: 9000,
      messageCount: 2,
    });
    expect(state.conversations.map((c) => c.id)).not.toContain("bad");
    expect(state.conversations.at(-1)?.id).toBe("c11");
  });

  it("keeps valid attachments only and drops the list when none is valid", async () => {
    const attachment = {
      id: "a",
      name: "x.png",
      type: "image/png",
      content: "AA",
      size: "big",
      preview: 3,
    };
    const state = await hydrateWith({
      "session.conversations.by_user.alice": [
        conv("c", 10, {
          messages: [
            { ...msg("m1", 1), attachments: [attachment, { id: "b" }] },
            { ...msg("m2", 2), attachments: [{ id: "b" }] },
          ] as unknown as ChatMessage[],
        }),
      ],
    });
    const [first, second] = state.conversations[0]?.messages ?? [];
    expect(first?.attachments).toEqual([
      { id: "a", name: "x.png", type: "image/png", content: "AA", size: 0 },
    ]);
    expect(second?.attachments).toBeUndefined();
  });

  it("hides deleted conversations and opens the newest one of the workspace", async () => {
    const state = await hydrateWith({
      "session.workspace.by_user.alice": ws(1),
      "session.conversations.by_user.alice": [
        conv("gone", 50),
        conv("other", 40, { workspacePath: "/work/p2" }),
        conv("mine", 30, { workspacePath: "/work/p1" }),
      ],
      "session.deleted_conversations.by_user.alice": ["gone"],
    });
    expect(state.conversations.map((c) => c.id)).toEqual(["other", "mine"]);
    expect(state.conversationId).toBe("mine");
    expect(state.messages).toEqual(conv("mine", 30).messages);
  });

  it("reads only the signed-in user's keys", async () => {
    const state = await hydrateWith({
      "session.workspace.by_user.bob": ws(9),
      "session.workspace.by_user.__anon": ws(8),
      "session.workspace.by_user.alice": ws(1),
    });
    expect(state.workspace).toEqual(ws(1));
  });

  it("uses the __anon scope for an empty user id and never adopts the legacy workspace there", async () => {
    const state = await hydrateWith(
      { "session.workspace": ws(5), "session.workspace.by_user.__anon": ws(4) },
      { ...ALICE, id: "" },
    );
    expect(state.workspace).toEqual(ws(4));
    expect(prefs()["session.workspace"]).toEqual(ws(5));
  });

  it("adopts the legacy shared workspace once, for the first signed-in user", async () => {
    const state = await hydrateWith({
      "session.workspace": ws(5),
      "session.recent_workspaces.by_user.alice": [ws(1), { ...ws(5), name: "old" }],
    });
    expect(state.workspace).toEqual(ws(5));
    expect(state.recentWorkspaces).toEqual([ws(5), ws(1)]);
    expect(prefs()).toEqual({
      "session.workspace.by_user.alice": ws(5),
      "session.recent_workspaces.by_user.alice": [ws(5), ws(1)],
    });

    useAuthStore.getState().setSession({ accessToken: "t", user: { ...ALICE, id: "bob" } });
    useSessionStore.getState().reset();
    await useSessionStore.getState().hydrate();
    expect(useSessionStore.getState().workspace).toBeNull();
  });

  it("ends hydrated with nothing else changed when the store file cannot be read", async () => {
    store = installStoreDouble(installNativeDouble());
    store.failLoad = "prefs.json";
    await useSessionStore.getState().hydrate();
    expect(useSessionStore.getState()).toMatchObject({
      hydrated: true,
      workspace: null,
      conversations: [],
    });
  });
});

describe("session store changes", () => {
  it("keeps at most six recent workspaces, unique by path, newest first", async () => {
    await hydrateWith({});
    for (const n of [1, 2, 3, 4, 5, 6, 7, 3]) useSessionStore.getState().setWorkspace(ws(n));
    await flush();
    const expected = [ws(3), ws(7), ws(6), ws(5), ws(4), ws(2)];
    expect(useSessionStore.getState().recentWorkspaces).toEqual(expected);
    expect(prefs()["session.recent_workspaces.by_user.alice"]).toEqual(expected);
    expect(prefs()["session.workspace.by_user.alice"]).toEqual(ws(3));
  });

  it("keeps the conversation when the same workspace is set again, clears it on a change", async () => {
    await hydrateWith({
      "session.workspace.by_user.alice": ws(1),
      "session.conversations.by_user.alice": [conv("c", 5)],
    });
    const session = useSessionStore.getState();
    session.setRuntimeSessionId("rs");
    session.setWorkspace(ws(1));
    expect(useSessionStore.getState()).toMatchObject({
      conversationId: "c",
      runtimeSessionId: "rs",
    });
    session.setWorkspace(null);
    await flush();
    expect(useSessionStore.getState()).toMatchObject({
      conversationId: null,
      runtimeSessionId: null,
      messages: [],
    });
    expect(useSessionStore.getState().recentWorkspaces).toEqual([ws(1)]);
    expect(prefs()).not.toHaveProperty("session.workspace.by_user.alice");
  });

  it("titles and stores the active conversation as messages arrive, once per message id", async () => {
    await hydrateWith({});
    const session = useSessionStore.getState();
    session.setWorkspace(ws(1));
    session.setConversationId("c1");
    session.appendMessage(msg("m1", 10, "   ", "user"));
    session.appendMessage(msg("m2", 20, "x".repeat(43), "user"));
    session.appendMessage(msg("m2", 30, "duplicate"));
    await flush();
    const [record] = useSessionStore.getState().conversations;
    expect(record).toMatchObject({
      id: "c1",
      title: `${"x".repeat(39)}...`,
      createdAt: 10,
      updatedAt: 20,
      messageCount: 2,
      workspacePath: "/work/p1",
    });
    expect(prefs()["session.conversations.by_user.alice"]).toEqual([record]);
  });

  it("keeps a reply that carries its turn's id, once", async () => {
    await hydrateWith({});
    const session = useSessionStore.getState();
    session.setConversationId("c1");
    session.appendMessage(msg("t1", 10, "run the tests", "user"));
    session.appendMessage(msg("t1", 20, "All green.", "assistant"));
    session.appendMessage(msg("t1", 30, "replayed", "assistant"));
    expect(useSessionStore.getState().messages.map((m) => [m.role, m.content])).toEqual([
      ["user", "run the tests"],
      ["assistant", "All green."],
    ]);
  });

  it.each([
    ["x".repeat(42), "x".repeat(42)],
    ["  hello  ", "hello"],
  ])("titles %j as %j", async (content, title) => {
    await hydrateWith({});
    useSessionStore.getState().setConversationId("c1");
    useSessionStore.getState().appendMessage(msg("m1", 1, content));
    expect(useSessionStore.getState().conversations[0]?.title).toBe(title);
  });

  it("truncates at a message, keeping it or not", async () => {
    await hydrateWith({});
    const session = useSessionStore.getState();
    session.setConversationId("c1");
    for (const id of ["a", "b", "c"]) session.appendMessage(msg(id, id.charCodeAt(0)));
    session.truncateMessagesAt("b");
    expect(useSessionStore.getState().messages.map((m) => m.id)).toEqual(["a", "b"]);
    session.truncateMessagesAt("a", { keep: "before" });
    expect(useSessionStore.getState().messages).toEqual([]);
    expect(useSessionStore.getState().conversations[0]?.messageCount).toBe(2);
  });

  it("deletes into a list of at most 200 ids and can restore", async () => {
    const records = Array.from({ length: 50 }, (_, i) => conv(`c${i}`, 100 + i));
    const old = Array.from({ length: 200 }, (_, i) => `old${i}`);
    await hydrateWith({
      "session.conversations.by_user.alice": records,
      "session.deleted_conversations.by_user.alice": old,
    });
    const session = useSessionStore.getState();
    await session.deleteConversation("missing");
    expect(useSessionStore.getState().deletedConversationIds).toEqual(old);
    await session.deleteConversation("c49");
    const state = useSessionStore.getState();
    expect(state.deletedConversationIds).toHaveLength(200);
    expect(state.deletedConversationIds[0]).toBe("c49");
    expect(state.isConversationDeleted("old199")).toBe(false);
    expect(state.conversationId).toBeNull();
    expect(prefs()["session.deleted_conversations.by_user.alice"]).toEqual(
      state.deletedConversationIds,
    );

    await session.restoreConversation(conv("c49", 149));
    expect(useSessionStore.getState().conversations[0]?.id).toBe("c49");
    expect(useSessionStore.getState().isConversationDeleted("c49")).toBe(false);
  });
});

describe("merging gateway conversations", () => {
  const local = conv("c", 100, { workspacePath: "/work/p1", messageCount: 1 });

  it.each([
    [
      "an equal-time remote record with messages replaces the local one",
      conv("c", 100, { title: "remote", messages: [msg("r", 100)] }),
      { title: "remote", messages: [msg("r", 100)] },
    ],
    [
      "a remote record without messages keeps the local messages and workspace",
      { ...conv("c", 200, { title: "remote", messageCount: 7, createdAt: 0 }), messages: [] },
      {
        title: "remote",
        messages: local.messages,
        workspacePath: "/work/p1",
        createdAt: 1,
        messageCount: 7,
      },
    ],
    ["an older remote record is ignored", conv("c", 50, { title: "old" }), { title: "title c" }],
  ])("%s", async (_name, remote, expected) => {
    await hydrateWith({ "session.conversations.by_user.alice": [local] });
    useSessionStore.getState().mergeRemoteConversations([remote]);
    expect(useSessionStore.getState().conversations[0]).toMatchObject(expected);
  });

  it("never re-adds a locally deleted conversation", async () => {
    await hydrateWith({ "session.deleted_conversations.by_user.alice": ["gone"] });
    useSessionStore.getState().mergeRemoteConversations([conv("gone", 5)]);
    expect(useSessionStore.getState().conversations).toEqual([]);
    expect(store.saves).toEqual([]);
  });

  it("makes the newest conversation of the workspace active again after New chat", async () => {
    await hydrateWith({ "session.workspace.by_user.alice": ws(1) });
    useSessionStore.getState().startNewConversation();
    useSessionStore
      .getState()
      .mergeRemoteConversations([
        conv("elsewhere", 300, { workspacePath: "/work/p2" }),
        conv("here", 200, { workspacePath: "/work/p1" }),
      ]);
    expect(useSessionStore.getState()).toMatchObject({
      conversationId: "here",
      localNewConversationPending: false,
    });
  });
});
