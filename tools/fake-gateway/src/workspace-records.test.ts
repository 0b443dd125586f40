// The fake gateway's file checkpoints, TODO snapshot and turbo-mode reports over a real socket.
import { describe, expect, it } from "vitest";
import { installCheckpoints } from "./checkpoints.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";
import type { TestClient } from "./test-support/ws-client.js";
import { installTodos } from "./todos.js";
import { installTurboMode } from "./turbo-mode.js";

const fixture = usePlainGateway();

interface Frame {
  type: string;
  data: Record<string, unknown>;
}

async function connected(): Promise<TestClient> {
  const app = await fixture.open();
  app.ws.send(JSON.stringify(validHello));
  await app.next();
  return app;
}

async function ask(app: TestClient, type: string, data: Record<string, unknown>): Promise<Frame> {
  app.ws.send(JSON.stringify({ type, data }));
  return JSON.parse(await app.next()) as Frame;
}

const scope = { workspaceId: "desktop:/w", targetSession: "rs-1" };

describe("checkpoints", () => {
  it("creates, lists, renames, reverts and deletes, each answer scoped to the request", async () => {
    const book = installCheckpoints(fixture.gateway());
    const app = await connected();
    const created = await ask(app, "checkpoint.create", {
      ...scope,
      fileUri: "src/a.ts",
      content: "one",
      name: " Before ",
    });
    expect(created).toMatchObject({
      type: "checkpoint.created",
      data: {
        ...scope,
        checkpoint: {
          id: "cp-1",
          workspaceId: scope.workspaceId,
          fileUri: "src/a.ts",
          name: "Before",
          createdBy: "desktop",
        },
      },
    });
    expect(created.data.checkpoint).not.toHaveProperty("content");
    expect(book.checkpoints[0]?.content).toBe("one");
    await ask(app, "checkpoint.create", { ...scope, fileUri: "src/b.ts", content: "" });
    await ask(app, "checkpoint.create", {
      workspaceId: "desktop:/other",
      fileUri: "x",
      content: "",
    });

    const listed = async (extra: Record<string, unknown> = {}) =>
      (
        (await ask(app, "checkpoint.list", { ...scope, ...extra })).data.checkpoints as {
          id: string;
        }[]
      ).map((entry) => entry.id);
    expect(await listed()).toEqual(["cp-1", "cp-2"]);
    expect(await listed({ fileUri: "src/b.ts" })).toEqual(["cp-2"]);
    expect(await listed({ limit: 1 })).toEqual(["cp-2"]);
    expect(await listed({ limit: 0 })).toEqual([]);

    expect(
      await ask(app, "checkpoint.rename", { ...scope, checkpointId: "cp-2", name: "B" }),
    ).toEqual({
      type: "checkpoint.renamed",
      data: { ...scope, checkpointId: "cp-2", name: "B" },
    });
    expect(await ask(app, "checkpoint.revert", { ...scope, checkpointId: "cp-1" })).toMatchObject({
      type: "checkpoint.reverted",
      data: { checkpointId: "cp-1", revertedAt: expect.any(Number) as number },
    });
    expect(await ask(app, "checkpoint.delete", { ...scope, checkpointId: "cp-1" })).toEqual({
      type: "checkpoint.deleted",
      data: { ...scope, checkpointId: "cp-1" },
    });
    expect(await listed()).toEqual(["cp-2"]);
  });

  it.each([
    ["checkpoint.delete", { ...scope, checkpointId: "cp-9" }, "Checkpoint cp-9 not found"],
    [
      "checkpoint.revert",
      { workspaceId: "desktop:/other", checkpointId: "cp-1" },
      "Checkpoint cp-1 not found",
    ],
    ["checkpoint.create", { ...scope, fileUri: "a" }, "content is required"],
    ["checkpoint.create", { ...scope, fileUri: " ", content: "" }, "fileUri is required"],
    ["checkpoint.list", {}, "workspaceId is required"],
  ])("%s %j answers the error %j", async (type, data, message) => {
    installCheckpoints(fixture.gateway());
    const app = await connected();
    await ask(app, "checkpoint.create", { ...scope, fileUri: "src/a.ts", content: "" });
    expect(await ask(app, type, data)).toEqual({ type: "checkpoint.error", data: { message } });
  });
});

describe("todos", () => {
  it("keeps each sync, answers its categories and runs one fix at a time", async () => {
    const todos = installTodos(fixture.gateway());
    const app = await connected();
    const items = [
      { type: "TODO", text: "a", fileUri: "/w/a.ts", line: 1 },
      { type: "FIXME", text: "b", fileUri: "/w/b.ts", line: 2 },
    ];
    const categorized = await ask(app, "todo.sync", {
      workspaceId: "desktop:/w",
      todos: items,
      summary: { total: 2 },
    });
    expect(todos.syncs).toEqual([
      { workspaceId: "desktop:/w", todos: items, summary: { total: 2 } },
    ]);
    expect(categorized).toEqual({
      type: "todo.categorized",
      data: {
        workspaceId: "desktop:/w",
        categories: {
          todo: [{ ...items[0], id: "desktop:/w#1" }],
          fixme: [{ ...items[1], id: "desktop:/w#2" }],
        },
      },
    });
    expect(await ask(app, "todo.fixRequest", { todoId: "t1", workspaceId: "desktop:/w" })).toEqual({
      type: "todo.fixStarted",
      data: { todoId: "t1", conversationId: "todo-fix-1" },
    });
    expect(todos.completeFix("t1")).toEqual({
      type: "todo.fixComplete",
      data: { todoId: "t1", conversationId: "todo-fix-1" },
    });
    await ask(app, "todo.fixRequest", { todoId: "t2", workspaceId: "desktop:/w" });
    expect(await ask(app, "todo.fixCancel", { conversationId: "todo-fix-2" })).toEqual({
      type: "todo.fixComplete",
      data: { conversationId: "todo-fix-2" },
    });
    expect(todos.fixes.size).toBe(0);
    expect(await ask(app, "todo.fixRequest", { todoId: "t3" })).toMatchObject({
      type: "todo.error",
      data: { todoId: "t3" },
    });
  });
});

describe("turbo mode", () => {
  it("reports its status after each hello, then its changes and decisions", async () => {
    const turbo = installTurboMode(fixture.gateway(), {
      enabled: true,
      config: { safeCommandsOnly: true },
    });
    const app = await connected();
    expect(JSON.parse(await app.next())).toEqual({
      type: "turbo_mode.status",
      data: { enabled: true, config: { enabled: true, safeCommandsOnly: true } },
    });
    turbo.update({ autoApproveRead: true }, false);
    turbo.autoApproved({ toolName: "read_file", path: "a.ts" });
    turbo.blocked("Outside the workspace", { command: "rm -rf /" });
    const frames = [await app.next(), await app.next(), await app.next()].map(
      (text) => JSON.parse(text) as Frame,
    );
    expect(frames).toEqual([
      {
        type: "turbo_mode.config_updated",
        data: { config: { autoApproveRead: true }, enabled: false },
      },
      {
        type: "turbo_mode.auto_approved",
        data: { operation: { toolName: "read_file", path: "a.ts" } },
      },
      {
        type: "turbo_mode.blocked",
        data: { reason: "Outside the workspace", operation: { command: "rm -rf /" } },
      },
    ]);
    turbo.uninstall();
  });
});
