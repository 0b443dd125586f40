// The operations view in Chromium, fed by the fake gateway over a real WebSocket: the readiness
// groups from the hello_ack's features, counters that bring their sections into view, the MCP
// manager's marketplace install and a server of the user's own started as approved here, and a
// request that cannot be sent freeing its buttons again.
import { installMcpServers, type FakeGateway } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("operations.html");
const { until, call } = harness;
let gateway: FakeGateway;
let page: Page;

const CONVERSATION = "c1";
const GRANTS = {
  capabilities: ["chat", "stream", "tool_approval", "mcp"],
  features: {
    client: { chat: true, stream: true, tool_approval: true, terminal: true, mcp: true },
    role: { chat: true, cascade: true, cloud_agent: true },
  },
};
const MARKETPLACE = [
  {
    id: "github",
    name: "GitHub",
    description: "Issues and pull requests",
    command: "npx",
    args: ["-y", "gh-mcp"],
    toolCount: 4,
  },
  { id: "files", name: "Files", command: "npx", args: ["-y", "files-mcp"] },
];

beforeEach(async () => {
  gateway = await harness.startGateway({ helloAck: GRANTS });
  installMcpServers(gateway, MARKETPLACE);
  page = await harness.openPage({ viewport: { width: 1280, height: 800 } });
});

const panel = (name: string) => page.getByRole("region", { name, exact: true });
const serverRow = (id: string) => page.locator(`li[data-server-id="${id}"]`);

async function openRuntimeSurfaces(): Promise<void> {
  await page.getByText("Runtime surfaces", { exact: true }).click();
  await panel("MCP servers").waitFor();
}

/** The distance of the section's top from the top of the view's scrolling area. */
function offsetFromTop(anchor: string): Promise<number> {
  return page.evaluate((id) => {
    const view = document.querySelector(".qv-ops");
    const section = document.getElementById(id);
    if (view === null || section === null) return Number.NaN;
    return section.getBoundingClientRect().top - view.getBoundingClientRect().top;
  }, anchor);
}

describe("operations view in Chromium", () => {
  it("groups the negotiated capabilities and jumps to counted sections", async () => {
    const group = (name: string) => page.getByRole("group", { name, exact: true }).locator("li");
    await group("Active").first().waitFor();
    expect(await group("Active").allTextContents()).toEqual([
      "Chat",
      "Streaming",
      "Tool approval",
      "Batch approval",
      "Terminal",
      "MCP",
    ]);
    expect(await group("On plan · not on Desktop").allTextContents()).toEqual([
      "Cascade",
      "Background agents",
    ]);
    expect(await group("Deferred").allTextContents()).toEqual(["Inline edit"]);
    await page.screenshot({ path: "test-results/operations-readiness.png", fullPage: false });

    gateway.send({ type: "stream_start", data: { conversationId: CONVERSATION, messageId: "m1" } });
    gateway.send({
      type: "tool_call_request",
      data: {
        tool: "run_command",
        requestId: "cmd-1",
        args: { command: "sleep 30" },
        conversationId: CONVERSATION,
      },
    });
    gateway.send({
      type: "tool_approval_required",
      data: {
        conversationId: CONVERSATION,
        toolRunId: "ap-1",
        toolName: "run_command",
        toolArgs: { command: "rm -rf build" },
      },
    });
    const summary = panel("Operation summary");
    for (const [label, anchor] of [
      ["Pending approvals", "cockpit-approvals"],
      ["Running commands", "cockpit-commands"],
    ] as const) {
      const counter = summary.getByRole("button", { name: new RegExp(label) });
      await counter.waitFor();
      expect(await counter.getAttribute("title")).toBe(`Jump to ${label.toLowerCase()}`);
      expect(Math.abs(await offsetFromTop(anchor))).toBeGreaterThan(40);
      await counter.click();
      await page.waitForFunction((id) => {
        const view = document.querySelector(".qv-ops");
        const section = document.getElementById(id);
        if (view === null || section === null) return false;
        const top = section.getBoundingClientRect().top - view.getBoundingClientRect().top;
        const atEnd = view.scrollTop + view.clientHeight >= view.scrollHeight - 1;
        return Math.abs(top - 12) < 4 || (atEnd && top > 0);
      }, anchor);
      await page.evaluate(() => document.querySelector(".qv-ops")?.scrollTo({ top: 0 }));
    }
    expect(await summary.getByRole("button").count()).toBe(2);
    await page.getByRole("button", { name: "Cancel all (1)" }).click();
    await page.locator('[data-request-id="cmd-1"][data-tone="error"]').waitFor();
    expect(await summary.getByRole("button").count()).toBe(1);
  });

  it("installs from the marketplace and adds and starts a custom server", async () => {
    await openRuntimeSurfaces();
    await serverRow("github").getByRole("button", { name: "Install" }).click();
    await serverRow("github").getByText("Running").waitFor();
    expect(await page.getByRole("group", { name: "Marketplace" }).locator("li").count()).toBe(1);
    // The list asked for on the install may answer after the start and carry no tools yet; the
    // gateway has the catalogue once the server runs, so a refresh shows them.
    await page.getByRole("button", { name: "Refresh" }).click();
    await serverRow("github").locator(".qv-ops-chip").nth(1).waitFor();
    expect(await serverRow("github").locator(".qv-ops-chip").allTextContents()).toEqual([
      "echo",
      "add",
    ]);

    await page.getByRole("button", { name: "Custom server" }).click();
    const form = page.getByRole("group", { name: "Custom server" });
    await form.getByLabel("Server id").fill("mine");
    await form.getByLabel("Command").fill("node");
    await form.getByLabel("Arguments (JSON list)").fill('["srv.js", 1]');
    await form.getByRole("button", { name: "Add and start" }).click();
    expect(await form.getByRole("alert").textContent()).toBe("Args must be a JSON string array.");
    await form.getByLabel("Arguments (JSON list)").fill('["srv.js"]');
    await form.getByLabel("Environment (JSON object)").fill('{"API_TOKEN": "tok-secret-1"}');
    await form.getByRole("button", { name: "Add and start" }).click();
    await serverRow("mine").getByText("Running").waitFor();
    expect(await serverRow("mine").textContent()).toContain("node srv.js");
    const starts = await call<Record<string, unknown>[]>("mcpStarts");
    expect(starts.find((config) => config.serverId === "mine")).toMatchObject({
      command: "node",
      args: ["srv.js"],
      env: { API_TOKEN: "tok-secret-1" },
      localApprovalGranted: true,
    });
    const prefs = await page.evaluate(() => JSON.stringify(window.__QV_DOUBLE__?.files() ?? null));
    expect(prefs).toContain("mcpLocalApprovals");
    expect(prefs).not.toContain("tok-secret-1");
    await serverRow("mine").scrollIntoViewIfNeeded();
    await page.screenshot({ path: "test-results/operations-mcp.png" });

    await serverRow("mine").getByRole("button", { name: "Stop" }).click();
    await serverRow("mine").getByText("Stopped").waitFor();
    await serverRow("mine").getByRole("button", { name: "Uninstall" }).click();
    await serverRow("mine").waitFor({ state: "detached" });
  });

  it("frees the buttons of a request that cannot be sent", async () => {
    await openRuntimeSurfaces();
    const install = serverRow("files").getByRole("button", { name: "Install" });
    await install.waitFor();
    await call("failNextSend");
    await install.click();
    expect(await panel("MCP servers").getByRole("alert").textContent()).toBe("connection lost");
    expect(await install.isEnabled()).toBe(true);
    await until("e2e.mcp().busyServerIds.length === 0");
    await install.click();
    await serverRow("files").getByText("Running").waitFor();
    expect(await panel("MCP servers").getByRole("alert").count()).toBe(0);
  });
});
