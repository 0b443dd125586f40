// The activity strip, its run details and the live work trailer in Chromium, fed by the fake
// gateway over a real WebSocket: failures reopen the details, a new approval closes them, a
// dragged width survives a reload, and the trailer follows the agent's tool calls.
import {
  activityUpdateFrame,
  agentErrorFrame,
  sendFrames,
  toolCompleteFrame,
  toolStartFrame,
  type FakeGateway,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { beforeEach, describe, expect, it } from "vitest";
import { useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("activity.html");
const { until } = harness;
let gateway: FakeGateway;
let page: Page;

const CONVERSATION = "c1";
const scope = { conversationId: CONVERSATION };

beforeEach(async () => {
  gateway = await harness.startGateway();
  page = await harness.openPage({ viewport: { width: 1280, height: 800 } });
});

/** A reply starts in the conversation, which the page then shows. */
async function startReply(messageId: string): Promise<void> {
  gateway.send({ type: "stream_start", data: { ...scope, messageId } });
  await until(`e2e.conversationId() === "${CONVERSATION}"`);
}

function toolCall(toolId: string, toolName: string, args: Record<string, unknown>): void {
  gateway.send(toolStartFrame({ ...scope, toolId, toolName, args }));
}

const strip = () => page.locator(".qv-activity-feed__header");
const details = () => page.getByRole("region", { name: "Run details" });

describe("activity strip in Chromium", () => {
  it("reopens on each failure and closes for a new approval", async () => {
    await startReply("r1");
    toolCall("t1", "run_command", { command: "npm test" });
    await strip().waitFor();
    expect(await strip().textContent()).toContain("Running: run_command");
    expect(await details().count()).toBe(0);
    await page.screenshot({ path: "test-results/activity-strip.png" });

    gateway.send(toolCompleteFrame({ toolId: "t1", success: false, message: "2 tests failed" }));
    await details().waitFor();
    expect(await strip().textContent()).toContain("1 failed");
    await strip().click();
    await details().waitFor({ state: "detached" });

    toolCall("t2", "run_command", { command: "npm run lint" });
    gateway.send(toolCompleteFrame({ toolId: "t2", success: false, message: "lint errors" }));
    await details().waitFor();
    expect(await strip().textContent()).toContain("2 failed");
    sendFrames(gateway, [
      activityUpdateFrame({
        ...scope,
        requestId: "a1",
        title: "Checking the change",
        items: [
          { id: "i1", label: "Read the failing test", status: "completed" },
          { id: "i2", label: "Fix the assertion", status: "in_progress" },
        ],
      }),
    ]);
    await details().getByText("Fix the assertion").waitFor();
    await page.screenshot({ path: "test-results/activity-run-details.png" });

    gateway.send({
      type: "tool_approval_required",
      data: {
        ...scope,
        toolRunId: "approval-1",
        toolName: "run_command",
        toolArgs: { command: "npm test" },
      },
    });
    await until("e2e.pendingApprovals().length === 1");
    await details().waitFor({ state: "detached" });
  });

  it("keeps a dragged width across a reload", async () => {
    const openDetails = async () => {
      await startReply("r1");
      toolCall("t1", "read_file", { path: "src/a.ts" });
      gateway.send(toolCompleteFrame({ toolId: "t1", success: false, message: "not found" }));
      await details().waitFor();
    };
    await openDetails();
    expect(await details().evaluate((panel) => panel.getBoundingClientRect().width)).toBe(440);
    const edge = await details()
      .getByRole("separator", { name: "Resize run details panel" })
      .boundingBox();
    if (edge === null) throw new Error("the resize edge is not drawn");
    const x = edge.x + edge.width / 2;
    const y = edge.y + edge.height / 2;
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x - 60, y, { steps: 3 });
    await page.mouse.move(x - 100, y, { steps: 3 });
    await page.mouse.up();
    expect(await details().evaluate((panel) => panel.getBoundingClientRect().width)).toBe(540);

    await page.reload();
    await until("e2e.runtimeSessionId() !== null");
    await openDetails();
    expect(await details().evaluate((panel) => panel.getBoundingClientRect().width)).toBe(540);
  });
});

describe("live work trailer in Chromium", () => {
  it("shows the work before the reply, then the rail above it, and the agent's error", async () => {
    await startReply("r1");
    toolCall("t1", "read_file", { path: "src/App.tsx" });
    gateway.send(toolCompleteFrame({ toolId: "t1", executionTime: 42 }));
    toolCall("t2", "update_file", { path: "src/App.tsx" });
    gateway.send(
      toolCompleteFrame({
        toolId: "t2",
        executionTime: 2500,
        diffData: { path: "src/App.tsx", addedLines: 4, removedLines: 1 },
      }),
    );
    toolCall("t3", "run_command", { command: "npm run typecheck" });
    const trailer = page.getByRole("region", { name: "Live work" });
    await trailer.getByText("Checking TypeScript").first().waitFor();
    expect(await trailer.textContent()).toContain("+4 -1 updated");
    await trailer.getByRole("button", { name: /Show details/ }).click();
    await trailer.getByText("Work notes").waitFor();
    await until("e2e.agentLabel() === 'agent-acting'");
    await page.screenshot({ path: "test-results/activity-trailer.png" });

    gateway.send({ type: "stream_token", data: { ...scope, messageId: "r1", text: "Fixed the " } });
    const rail = page.getByRole("status").filter({ hasText: "Agent working" });
    await rail.waitFor();
    expect(await rail.textContent()).toContain("Checking TypeScript");
    await page.screenshot({ path: "test-results/activity-rail.png" });

    gateway.send(agentErrorFrame("The agent stopped: tool budget exhausted", scope));
    await until("e2e.lastError() === 'The agent stopped: tool budget exhausted'");
  });
});
