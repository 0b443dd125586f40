// Tool approvals in Chromium over a real WebSocket to the fake gateway: a tool request in
// permission mode "ask" waits for the approval card's decision and the gateway's resolution;
// batches are answered with per-tool opt-outs; a failed send shows on the row.
import { mkdir } from "node:fs/promises";
import {
  installApprovalResolver,
  requestBatchApproval,
  requestToolWithApproval,
  type FakeGateway,
  type RecordedFrame,
} from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { beforeAll, beforeEach, describe, expect, it } from "vitest";
import { framesOfType, useGatewayHarness } from "./support/gateway-harness";

const harness = useGatewayHarness("approvals.html");
let gateway: FakeGateway;
let page: Page;

const SHOTS = "test-results";

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true });
});

beforeEach(async () => {
  gateway = await harness.startGateway();
  page = await harness.openPage({ viewport: { width: 1280, height: 900 } });
  await harness.call("openConversation", "c1");
});

const ofType = (type: string) => (recorded: RecordedFrame) => recorded.frame?.type === type;
const framesOf = (type: string) => framesOfType(gateway, type);
const dataOf = (recorded: RecordedFrame) => (recorded.frame?.data ?? {}) as Record<string, unknown>;
const card = () => page.locator(".qv-chat__approvals");

function sixItems(prefix: string) {
  return Array.from({ length: 6 }, (_, at) => ({
    id: `${prefix}${String(at + 1)}`,
    toolName: at % 2 === 0 ? "update_file" : "read_file",
    summary: `Step ${String(at + 1)} of the refactor`,
  }));
}

describe("tool approvals in Chromium", () => {
  it("shows a command's intent with the toggle focused, locks on Approve until resolved, then answers once", async () => {
    const requestId = requestToolWithApproval(gateway, {
      tool: "run_command",
      args: { command: "cd /home/t/demo && npm test", cwd: "/home/t/demo" },
      conversationId: "c1",
      guardian: {
        riskLevel: "medium",
        riskReasons: [{ code: "RUNS_SCRIPTS", message: "Runs the project's test scripts" }],
        source: "rules",
        confidence: 0.8,
      },
    });
    const row = page.getByRole("article", { name: "Run: npm test" });
    await row.waitFor();
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe(
      "Show technical details",
    );
    await page.getByRole("button", { name: "Show technical details" }).click();
    await card().screenshot({ path: `${SHOTS}/approval-single.png` });

    await row.getByRole("button", { name: "Approve" }).click();
    const decision = await gateway.waitForFrame(ofType("tool_approval_decision"));
    expect(dataOf(decision)).toEqual({
      toolRunId: requestId,
      decision: "approved",
      conversationId: "c1",
    });
    // The gateway has not resolved it yet: the row stays, locked.
    expect(await row.getByRole("button", { name: "Approve…" }).isDisabled()).toBe(true);
    expect(await row.getByRole("button", { name: "Reject" }).isDisabled()).toBe(true);
    await card().screenshot({ path: `${SHOTS}/approval-locked.png` });
    expect(framesOf("tool_call_response")).toEqual([]);

    gateway.send({
      type: "tool_approval_resolved",
      data: { toolRunId: requestId, decision: "approved", conversationId: "c1" },
    });
    const response = await gateway.waitForFrame(ofType("tool_call_response"));
    await row.waitFor({ state: "detached" });
    expect(response.frame).toMatchObject({ requestId, success: true, conversationId: "c1" });
    expect(framesOf("tool_call_response")).toHaveLength(1);
    expect(framesOf("tool_approval_decision")).toHaveLength(1);
  });

  it("approves the 4 tools left selected of 6 and denies the other 2; Reject all denies all 6", async () => {
    installApprovalResolver(gateway);
    requestBatchApproval(gateway, { batchId: "b-1", conversationId: "c1", items: sixItems("a") });
    requestBatchApproval(gateway, { batchId: "b-2", conversationId: "c1", items: sixItems("b") });
    const [first, second] = [page.getByRole("article").nth(0), page.getByRole("article").nth(1)];
    await second.waitFor();
    expect(await first.getByRole("checkbox").count()).toBe(4);
    await first.getByRole("button", { name: "+2 more" }).click();
    const boxes = first.getByRole("checkbox");
    await boxes.nth(1).uncheck();
    await boxes.nth(4).uncheck();
    await first.getByText("· 4 selected").waitFor();
    await card().screenshot({ path: `${SHOTS}/approval-batch.png` });

    await first.getByRole("button", { name: "Approve 4" }).click();
    const approved = await gateway.waitForFrame(ofType("tool.batch.approval.decision"));
    expect(dataOf(approved)).toEqual({
      batchId: "b-1",
      decisions: {
        a1: "approved",
        a2: "denied",
        a3: "approved",
        a4: "approved",
        a5: "denied",
        a6: "approved",
      },
      conversationId: "c1",
    });
    await page.getByRole("article").nth(1).waitFor({ state: "detached" });

    await page.getByRole("article").getByRole("button", { name: "Reject all" }).click();
    const rejected = await gateway.waitForFrame(
      (recorded) =>
        ofType("tool.batch.approval.decision")(recorded) && dataOf(recorded).batchId === "b-2",
    );
    expect(Object.values(dataOf(rejected).decisions as object)).toEqual(Array(6).fill("denied"));
    await page.getByRole("article").waitFor({ state: "detached" });
  });

  it("shows a failed send on the row, frees it, and the next try goes out", async () => {
    installApprovalResolver(gateway);
    const requestId = requestToolWithApproval(gateway, {
      tool: "update_file",
      args: { path: "src/app.ts", content: "export const a = 1;\n" },
      conversationId: "c1",
    });
    const row = page.getByRole("article", { name: "Edit app.ts" });
    await row.waitFor();
    await page.evaluate(() =>
      (window.__e2e?.refuseSends as (text: string) => void)("ws not connected"),
    );
    await row.getByRole("button", { name: "Approve" }).click();
    await row.getByRole("alert").waitFor();
    expect(await row.getByRole("alert").textContent()).toBe("ws not connected");
    expect(await row.getByRole("button", { name: "Approve" }).isEnabled()).toBe(true);
    await card().screenshot({ path: `${SHOTS}/approval-failed.png` });

    await page.evaluate(() => (window.__e2e?.refuseSends as (text: null) => void)(null));
    await row.getByRole("button", { name: "Approve" }).click();
    const response = await gateway.waitForFrame(ofType("tool_call_response"));
    expect(response.frame).toMatchObject({ requestId, success: true });
    await row.waitFor({ state: "detached" });
    expect(framesOf("tool_approval_decision")).toHaveLength(1);
  });
});
