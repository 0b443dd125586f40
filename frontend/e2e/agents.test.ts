// The agent panel in Chromium over a real WebSocket to the fake gateway's scripted background
// agents: a spawned agent shows in "Active", Pause and the tool approval reach the gateway, and
// of the artifact links only a web address reaches the opener.
import {
  installBackgroundAgents,
  type BackgroundAgents,
  type FakeGateway,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { framesOfType, saveScreenshot, useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("agents.html");
let gateway: FakeGateway;
let agents: BackgroundAgents;
let uninstallAgents: () => void;
let page: Page;

beforeEach(async () => {
  gateway = await harness.startGateway({
    helloAck: { capabilities: ["cloud_agent"], features: { client: { cloud_agent: true } } },
  });
  // Paced, so the page shows the agent on its way; the tests wait on what it shows.
  ({ agents, uninstall: uninstallAgents } = installBackgroundAgents(gateway, { stepDelayMs: 100 }));
  page = await harness.openPage({ viewport: { width: 1280, height: 900 } });
  await page
    .getByRole("navigation", { name: "Primary" })
    .getByRole("button", { name: /Agents/ })
    .click();
});
afterEach(() => {
  uninstallAgents();
});

const sentOfType = (type: string) => framesOfType(gateway, type);

const row = (title: string) => page.getByRole("article", { name: title });
const lane = (name: string) => page.getByRole("region", { name, exact: true });

async function spawn(task: string): Promise<void> {
  await page.getByPlaceholder("Describe the long-running task").fill(task);
  await page.getByRole("button", { name: "Spawn agent" }).click();
}

describe("the agent panel in Chromium", () => {
  it("a spawned agent shows in Active; Pause sends background.agent.pause", async () => {
    // The agent holds after its first answer, so the test moves it on itself.
    uninstallAgents();
    ({ agents, uninstall: uninstallAgents } = installBackgroundAgents(gateway, {
      stepDelayMs: 600_000,
    }));
    await spawn("Fix the flaky test");
    const active = lane("Active").getByRole("article", { name: "Fix the flaky test" });
    await active.getByText("spawned").waitFor();
    expect(sentOfType("background.agent.spawn")[0]).toMatchObject({
      data: { task: "Fix the flaky test", config: { workspaceId: "desktop:/home/t/demo" } },
    });
    agents.progress("agent-1", 40, "Reading the workspace");
    await active.getByRole("button", { name: "Pause" }).click();
    await active.getByText("paused").waitFor();
    expect(sentOfType("background.agent.pause")[0]).toMatchObject({ data: { agentId: "agent-1" } });
  });

  it("a pending tool id offers Approve tool, which sends background.agent.approve.tool", async () => {
    await spawn("Upgrade the parser");
    const waiting = row("Upgrade the parser");
    await waiting.getByText("Waiting for approval: Run the test suite").waitFor();
    await waiting.getByRole("button", { name: "Approve tool" }).click();
    await lane("Ready for review").getByRole("article", { name: "Upgrade the parser" }).waitFor();
    expect(sentOfType("background.agent.approve.tool")[0]).toMatchObject({
      data: { agentId: "agent-1", toolCallId: "tool-1", decision: "approve" },
    });
    await row("Upgrade the parser").getByRole("button", { name: "Logs" }).click();
    await row("Upgrade the parser").getByText("npm test: 48 passed").waitFor();
    await row("Upgrade the parser").getByRole("button", { name: "Timeline" }).click();
    await page
      .getByRole("complementary", { name: "Work detail" })
      .getByText("Tests passed")
      .waitFor();
    await saveScreenshot(page, "agent-panel", { fullPage: true });
  });

  it("a javascript: artifact never opens; an https one reaches the opener", async () => {
    await spawn("Build the report");
    await row("Build the report").getByText("Waiting for approval: Run the test suite").waitFor();
    agents.setArtifacts("agent-1", [
      { id: "bad", name: "evil-link", uri: "javascript:alert(document.cookie)" },
      { id: "good", name: "report.html", uri: "https://example.test/report.html" },
    ]);
    await row("Build the report").getByRole("button", { name: "Artifacts" }).click();
    const pagesBefore = harness.browser.context.pages().length;
    await row("Build the report").getByRole("button", { name: "evil-link" }).click();
    await row("Build the report").getByText("Could not open artifact link").waitFor();
    await row("Build the report").getByRole("button", { name: "report.html" }).click();
    await expect
      .poll(() => page.evaluate("window.__e2e.opened()"))
      .toEqual(["https://example.test/report.html"]);
    expect(harness.browser.context.pages().length).toBe(pagesBefore);
  });
});
