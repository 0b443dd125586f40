// The sidebar in Chromium: the chat list and its delete-with-undo against the fake gateway, the
// menus and the link state, and the files tree.
import { startFakeGateway, type FakeGateway } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { launchChromium, type Browser } from "./support/chromium";
import { serveHarness } from "./support/harness";
import type { BuiltPage } from "./support/preview";
import {
  openWorkspaceHarness,
  prefsWith,
  ROOT,
  storedConversation,
} from "./support/workspace-harness";

let gateway: FakeGateway;
let harness: BuiltPage;
let browser: Browser;
/** The conversation ids the gateway was asked to delete, in order. */
let deleted: string[];
/** The conversations the gateway lists. */
let served: unknown[];

const LOCAL_IDS = ["a", "b", "c", "d"];

function installConversationRoutes(): void {
  gateway.route("GET", "/api/chat/conversations", (request) => {
    expect(request.query.get("limit")).toBe("50");
    expect(request.query.get("ownerSurface")).toBe("desktop");
    return { body: { success: true, data: { conversations: served, total: 0, hasMore: false } } };
  });
  for (const id of LOCAL_IDS) {
    gateway.route("DELETE", `/api/chat/conversations/${id}`, () => {
      deleted.push(id);
      return { status: 204 };
    });
  }
}

beforeAll(async () => {
  gateway = await startFakeGateway();
  harness = await serveHarness("workspace.html", { gatewayUrl: gateway.httpUrl });
  browser = await launchChromium();
});
afterAll(async () => {
  await browser.close();
  await harness.close();
  await gateway.close();
});
beforeEach(() => {
  gateway.clear();
  deleted = [];
  served = [];
  installConversationRoutes();
});

const chatRows = (page: Page) => page.locator(".qv-sidebar__chat");
const chatTitles = (page: Page) => chatRows(page).locator(".qv-sidebar__strong").allTextContents();

async function deleteChat(page: Page, title: string): Promise<void> {
  const row = chatRows(page).filter({ hasText: title });
  await row.hover();
  await row.getByRole("button", { name: "Delete chat" }).click();
  await page
    .getByRole("status")
    .filter({ hasText: `Deleted "${title}"` })
    .waitFor();
}

describe("chat list", () => {
  it("lists at most the 12 newest chats of the open workspace and those of the gateway", async () => {
    const now = Date.now();
    const ours = Array.from({ length: 13 }, (_, i) =>
      storedConversation(`ours-${i}`, `Ours ${i}`, i + 10, ROOT, now),
    );
    const elsewhere = storedConversation("other", "Elsewhere", 1, "/work/other", now);
    served = [
      {
        conversationId: "remote",
        title: "From the gateway",
        updatedAt: new Date(now).toISOString(),
      },
    ];
    const page = await openWorkspaceHarness(browser, harness.url, {
      files: prefsWith({ conversations: [...ours, elsewhere] }),
    });
    await chatRows(page).filter({ hasText: "From the gateway" }).waitFor();
    expect(await chatTitles(page)).toEqual([
      "From the gateway",
      ...Array.from({ length: 11 }, (_, i) => `Ours ${i}`),
    ]);
    expect(await chatRows(page).first().locator(".qv-sidebar__muted").textContent()).toMatch(
      / · 0 messages$/,
    );
    await page.close();
  });

  it("shows the empty line without chats and starts a new chat from +", async () => {
    const page = await openWorkspaceHarness(browser, harness.url, { files: prefsWith() });
    await page.getByText("No chats yet").waitFor();
    await page.getByRole("button", { name: "New chat" }).click();
    await page.getByRole("button", { name: "Chats" }).click();
    expect(await page.getByText("No chats yet").count()).toBe(0);
    await page.close();
  });

  it("sends nothing to the gateway for a deletion undone in time, and one delete once one expires", async () => {
    const now = Date.now();
    const conversations = ["a", "b"].map((id, i) =>
      storedConversation(id, `Chat ${id}`, i + 1, ROOT, now),
    );
    const page = await openWorkspaceHarness(browser, harness.url, {
      files: prefsWith({ conversations }),
    });
    await chatRows(page).first().click();
    expect(await chatRows(page).first().getAttribute("class")).toContain("--active");

    await deleteChat(page, "Chat a");
    expect(await chatTitles(page)).toEqual(["Chat b"]);
    await page.getByRole("button", { name: "Undo" }).click();
    await chatRows(page).filter({ hasText: "Chat a" }).waitFor();
    expect(await chatTitles(page)).toEqual(["Chat a", "Chat b"]);
    // The undone chat was the active one: it is active again.
    expect(await chatRows(page).first().getAttribute("class")).toContain("--active");
    expect(await page.getByRole("status").filter({ hasText: "Deleted" }).count()).toBe(0);

    await deleteChat(page, "Chat b");
    await page.getByRole("status").filter({ hasText: "Deleted" }).waitFor({ state: "detached" });
    await vi.waitFor(() => expect(deleted).toEqual(["b"]), { timeout: 5000 });
    expect(await chatTitles(page)).toEqual(["Chat a"]);
    await page.close();
  });

  it("sends an earlier deletion at once when a second one replaces its notice", async () => {
    const conversations = ["c", "d"].map((id, i) => storedConversation(id, `Chat ${id}`, i + 1));
    const page = await openWorkspaceHarness(browser, harness.url, {
      files: prefsWith({ conversations }),
    });
    await deleteChat(page, "Chat c");
    await deleteChat(page, "Chat d");
    await vi.waitFor(() => expect(deleted).toEqual(["c"]), { timeout: 2000 });
    // Only the latest deletion can be undone.
    await page.getByRole("button", { name: "Undo" }).click();
    expect(await chatTitles(page)).toEqual(["Chat d"]);
    expect(deleted).toEqual(["c"]);
    await page.close();
  });
});

describe("menus and link state", () => {
  it("shows the account, its menu and the link state per connection status", async () => {
    const page = await openWorkspaceHarness(browser, harness.url, { files: prefsWith() });
    const account = page.locator(".qv-sidebar__account-button");
    expect(await account.locator(".qv-sidebar__avatar").textContent()).toBe("T");
    expect(await account.locator(".qv-sidebar__muted").textContent()).toBe("free · t@example.com");
    // The harness's gateway link never opens.
    await account.locator(".qv-sidebar__connection").filter({ hasText: "Connecting" }).waitFor();
    const setConnection = (status: string) =>
      page.evaluate(
        (value) => window.__QV_WORKSPACE_CONTROLS__?.setConnection({ status: value }),
        status,
      );
    for (const [status, text] of [
      ["connecting", "Connecting"],
      ["reconnecting", "Connecting"],
      ["disconnected", "Disconnected"],
      ["connected", ""],
    ] as const) {
      await setConnection(status);
      expect(await account.locator(".qv-sidebar__connection").allTextContents()).toEqual(
        text === "" ? [] : [text],
      );
    }

    await account.click();
    const menu = page.getByRole("menu", { name: "Account" });
    expect(await menu.getByRole("menuitem").allTextContents()).toEqual([
      "Settings",
      "Get mobile app",
      "Sign out",
    ]);
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    await account.click();
    await page.locator(".qv-sidebar__scroll").click({ position: { x: 5, y: 5 } });
    await menu.waitFor({ state: "detached" });
    await account.click();
    await menu.getByRole("menuitem", { name: "Settings" }).click();
    await page.locator('[data-view="settings"]').waitFor();
    await menu.waitFor({ state: "detached" });
    await page.close();
  });

  it("navigates with shortcut labels and switches workspaces from the workspace menu", async () => {
    const recent = Array.from({ length: 6 }, (_, i) => ({ path: `/work/r${i}`, name: `r${i}` }));
    const page = await openWorkspaceHarness(browser, harness.url, {
      files: prefsWith({ recent }),
      picker: [null, { path: "/work/picked", name: "picked" }],
    });
    const nav = page.getByRole("navigation", { name: "Primary" });
    expect(await nav.getByRole("button").allTextContents()).toEqual([
      "ChatCtrl+1",
      "AgentsCtrl+2",
      "LibraryCtrl+3",
      "TodosCtrl+4",
    ]);
    await nav.getByRole("button", { name: /Agents/ }).click();
    await page.locator('[data-view="operations"]').waitFor();
    expect(await nav.locator('[aria-current="page"]').textContent()).toBe("AgentsCtrl+2");

    const button = page.locator(".qv-sidebar__workspace-button");
    expect(await button.getAttribute("title")).toBe(`demo\n${ROOT}`);
    await button.click();
    const menu = page.getByRole("menu", { name: "Workspace" });
    const items = await menu.getByRole("menuitem").allTextContents();
    expect(items).toEqual([
      ...recent.slice(0, 5).map((entry) => `${entry.name}${entry.path}`),
      "Open another folder…",
      "Settings",
    ]);
    // A cancelled picker changes nothing.
    await menu.getByRole("menuitem", { name: "Open another folder…" }).click();
    await menu.waitFor({ state: "detached" });
    expect(await button.locator(".qv-sidebar__strong").textContent()).toBe("demo");
    await button.click();
    await menu.getByRole("menuitem", { name: "Open another folder…" }).click();
    await button.locator(".qv-sidebar__strong").filter({ hasText: "picked" }).waitFor();
    await button.click();
    expect((await menu.getByRole("menuitem").allTextContents())[0]).toBe(`demo${ROOT}`);
    await menu.getByRole("menuitem", { name: /^r0/ }).click();
    await button.locator(".qv-sidebar__strong").filter({ hasText: "r0" }).waitFor();
    await page.close();
  });
});

describe("files tree", () => {
  it("lists folders first with the top level open and opens a file in the editor", async () => {
    const page = await openWorkspaceHarness(browser, harness.url, {
      files: prefsWith(),
      workspace: {
        root: ROOT,
        files: {
          "b.md": "# b\n",
          "src/lib/deep.ts": "x",
          "src/main.ts": "let a = 1;\n",
          "A.txt": "",
        },
      },
    });
    const tree = page.getByRole("tree", { name: "Workspace files" });
    await tree.getByRole("treeitem").first().waitFor();
    const rows = () => tree.getByRole("treeitem").allTextContents();
    expect(await rows()).toEqual(["src", "lib", "main.ts", "A.txt", "b.md"]);
    expect(await tree.getByTitle("src/lib", { exact: true }).getAttribute("style")).toContain(
      "padding-left: 1.25rem",
    );
    await tree.getByTitle("src/lib", { exact: true }).click();
    expect(await rows()).toEqual(["src", "lib", "deep.ts", "main.ts", "A.txt", "b.md"]);
    await tree.getByTitle("src", { exact: true }).click();
    expect(await rows()).toEqual(["src", "A.txt", "b.md"]);

    await tree.getByTitle("b.md", { exact: true }).click();
    await page.locator('[data-view="editor"]').waitFor();
    await page.locator(".cm-content").filter({ hasText: "# b" }).waitFor();
    expect(await tree.getByRole("treeitem", { selected: true }).textContent()).toBe("b.md");
    await page.close();
  });
});
