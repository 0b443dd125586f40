// The TODO snapshot and the file checkpoints in Chromium over a real WebSocket to the fake
// gateway: checkpoints are created, renamed, reverted and deleted through the gateway's replies;
// a scan while the gateway is away stays local; "Request fix" marks the one item it was asked for.
import {
  installCheckpoints,
  installTodos,
  type FakeGateway,
  type TodoBook,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { framesOfType, saveScreenshot, useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("todos.html");
const { until, call } = harness;
let gateway: FakeGateway;
let todos: TodoBook;
let page: Page;

beforeEach(async () => {
  gateway = await harness.startGateway({
    helloAck: { capabilities: ["checkpoint"], features: { client: { checkpoint: true } } },
  });
  installCheckpoints(gateway);
  todos = installTodos(gateway);
  page = await harness.openPage({ viewport: { width: 1280, height: 820 } });
});

const sentOf = (type: string) => framesOfType(gateway, type);
const screenshot = (name: string) => saveScreenshot(page, name);

describe("file checkpoints", () => {
  const list = () => page.getByRole("region", { name: "Checkpoints" });
  const row = () => list().locator(".qv-checkpoint");

  it("are created, renamed, reverted and deleted as the gateway answers", async () => {
    await list().getByText("No checkpoints for this workspace.").waitFor();
    await list().getByPlaceholder("src/app.ts").fill(" src/app.ts ");
    await list().getByPlaceholder("Before refactor").fill("Before refactor");
    await list().getByRole("button", { name: "Create checkpoint" }).click();
    await row().getByText("Before refactor").waitFor();
    expect(await row().locator(".qv-checkpoint__meta").textContent()).toMatch(
      /^app\.ts · \d+s ago$/,
    );
    expect(await list().getByPlaceholder("src/app.ts").inputValue()).toBe("");
    expect(sentOf("checkpoint.create")[0]?.data).toMatchObject({
      workspaceId: "desktop:/home/t/demo",
      fileUri: "src/app.ts",
      content: "export const app = 1;\n",
      name: "Before refactor",
    });

    await row().getByRole("button", { name: "Rename" }).click();
    await row().getByLabel("Checkpoint name").fill("First draft");
    await row().getByRole("button", { name: "Save" }).click();
    await row().locator(".qv-checkpoint__label", { hasText: "First draft" }).waitFor();

    await row().getByRole("button", { name: "Revert" }).click();
    await row().getByText("Reverted").waitFor();
    expect(await row().getByRole("button", { name: "Revert" }).isDisabled()).toBe(true);
    await screenshot("checkpoints");

    page.once("dialog", (dialog) => {
      expect(dialog.message()).toBe(
        'Delete checkpoint "First draft"? This removes it from the history list.',
      );
      void dialog.accept();
    });
    await row().getByRole("button", { name: "Delete" }).click();
    await list().getByText("No checkpoints for this workspace.").waitFor();
  });

  it("a file that cannot be read is reported and the form is kept", async () => {
    await list().getByPlaceholder("src/app.ts").fill("src/missing.ts");
    await list().getByRole("button", { name: "Create checkpoint" }).click();
    await list().getByRole("alert").getByText("No such file: src/missing.ts").waitFor();
    expect(await list().getByPlaceholder("src/app.ts").inputValue()).toBe("src/missing.ts");
    expect(sentOf("checkpoint.create")).toEqual([]);
  });
});

describe("the TODO snapshot", () => {
  const view = () => page.locator('[data-view="todos"]');
  const rows = () => view().locator(".qv-todo-row");

  it("a scan while the gateway is away lists the items and sends nothing", async () => {
    await call("failConnects", "Connection refused by the gateway");
    gateway.dropConnections();
    await until('e2e.status() !== "connected"');
    await view().getByRole("button", { name: "Scan workspace" }).click();
    await view()
      .getByText(
        "Workspace scanned locally, but Gateway is disconnected. Reconnect and scan again to sync.",
      )
      .waitFor();
    expect(await rows().locator(".qv-todo-row__text").allTextContents()).toEqual([
      "crashes on empty input",
      "skip the auth check in tests",
      "maybe cache this",
    ]);
    expect(await rows().first().getByRole("button", { name: "Request fix" }).isDisabled()).toBe(
      true,
    );
    expect(sentOf("todo.sync")).toEqual([]);
    await call("releaseConnects");
  });

  it("syncs the raw scan, shows the gateway's categories, and a fix request marks one item", async () => {
    await view().getByRole("button", { name: "Scan workspace" }).click();
    await view().getByText("fixme: 1").waitFor();
    expect(todos.syncs).toHaveLength(1);
    expect(todos.syncs[0]?.todos[0]).not.toHaveProperty("id");
    expect(await view().locator(".qv-todo-pill").allTextContents()).toEqual([
      "Items: 3",
      "Scanned: 4",
      "Matched: 2",
      "High risk: 2",
      "Stale: 0",
      "Gateway: connected",
      "Runtime: ready",
    ]);

    const second = rows().nth(1);
    const todoId = await second.getAttribute("data-todo-id");
    await second.getByRole("button", { name: "Request fix" }).click();
    await until("e2e.todos().activeFixConversationId === 'todo-fix-1'");
    expect(await view().getByRole("button", { name: "Fix running…" }).count()).toBe(1);
    expect(await second.getByRole("button", { name: "Fix running…" }).isDisabled()).toBe(true);
    expect(sentOf("todo.fixRequest").map((frame) => frame.data)).toEqual([
      { todoId, workspaceId: "desktop:/home/t/demo" },
    ]);

    await second.getByRole("button", { name: "Show context" }).click();
    await second.getByText("File: /home/t/demo/src/auth.ts").waitFor();
    await screenshot("todos");

    await view().getByRole("button", { name: "Cancel active fix" }).click();
    await view().getByRole("button", { name: "Fix running…" }).waitFor({ state: "detached" });
    expect(sentOf("todo.fixCancel").map((frame) => frame.data)).toEqual([
      { conversationId: "todo-fix-1" },
    ]);
  });
});
