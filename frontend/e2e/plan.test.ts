// Plan mode and cascade mode in Chromium over a real WebSocket to the fake gateway's scripted
// agent: the feed's plan steps move as the accepted plan runs, a flow's steps wait for approval
// and finish, and after a dropped socket the running plan is asked for again and put back.
import { installPlanAgent, type FakeGateway } from "@quorvantel/fake-gateway";
import type { Page } from "playwright-core";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  framesOfType,
  saveScreenshot,
  TEST_WORKSPACE,
  useGatewayHarness,
} from "./support/gateway-harness";

const harness = useGatewayHarness("plan.html");
const { until, call } = harness;
let gateway: FakeGateway;
let uninstallAgent: () => void;
let page: Page;

beforeEach(async () => {
  // The modes are offered only when the gateway grants them.
  gateway = await harness.startGateway({
    helloAck: { features: { client: { plan_mode: true, cascade: true } } },
  });
  // Paced, so the page shows each step on its way.
  uninstallAgent = installPlanAgent(gateway, { stepDelayMs: 120 }).uninstall;
  page = await harness.openPage({ viewport: { width: 1100, height: 760 } });
});
afterEach(() => {
  uninstallAgent();
});

const planEntry = `e2e.activity().find((item) => item.kind === "plan")`;

/** Sends a plan-mode turn and waits for its plan; answers the plan's id. */
async function generatePlan(): Promise<string> {
  await call("setModes", "aiChat", "plan");
  expect(await call("send", "Tidy the build")).toBe("sent");
  await until(`${planEntry}?.plan.status === "draft"`);
  return page.evaluate(`window.__e2e.activity().find((item) => item.kind === "plan").plan.id`);
}

async function openFeed(): Promise<void> {
  const header = page.locator(".qv-activity-feed__header");
  if ((await header.getAttribute("aria-expanded")) !== "true") await header.click();
}

const stepStatuses = () => page.locator(".qv-plan-step__status").allTextContents();

describe("plan mode in Chromium", () => {
  it("the feed's plan steps move as the accepted plan runs", async () => {
    const planId = await generatePlan();
    expect(await call("pendingPlan")).toBe(true);
    await openFeed();
    expect(await stepStatuses()).toEqual(["pending", "pending", "pending"]);

    await call("acceptPlan", planId);
    // Each state is on screen at some moment: the first step running, then done.
    await page.locator(".qv-plan-step--in_progress").first().waitFor();
    await until(`${planEntry}.plan.steps[0].status === "completed"`);
    await until(`${planEntry}.plan.status === "completed"`);
    expect(await stepStatuses()).toEqual(["completed", "completed", "completed"]);
    expect(await page.locator(".qv-activity-card .qv-activity-chip").first().textContent()).toBe(
      "Completed",
    );
    expect(await call("pendingPlan")).toBe(false);
    const frames = gateway.frames.flatMap(({ frame }) => (frame === null ? [] : [frame]));
    expect(frames.find((frame) => frame.type === "ai.plan.accept")).toMatchObject({
      data: { planId, planModeActive: true },
    });
  });

  it("after a dropped socket both snapshot requests share one id and the plan is resumed", async () => {
    await generatePlan();
    const before = gateway.frames.length;
    gateway.dropConnections();
    await until("e2e.acks() === 2");
    await until(
      `e2e.timeline().some((item) => item.kind === "system-notice" && item.text === "Resumed plan from server")`,
    );
    const requests = gateway.frames
      .slice(before)
      .flatMap(({ frame }) =>
        frame?.type.endsWith("_snapshot_request") === true ? [frame] : [],
      ) as unknown as { type: string; correlationId: string; data: Record<string, unknown> }[];
    expect(requests.map((request) => request.type).sort()).toEqual([
      "cascade_snapshot_request",
      "plan_snapshot_request",
    ]);
    expect(requests[0]?.correlationId).toMatch(/^snap-\d+-\d+$/);
    expect(requests[1]?.correlationId).toBe(requests[0]?.correlationId);
    const conversationId = await call<string>("conversationId");
    expect(requests.find((r) => r.type === "plan_snapshot_request")?.data).toEqual({
      workspaceId: `desktop:${TEST_WORKSPACE.path}`,
      conversationId,
    });
    const cards = await call<{ kind: string }[]>("timeline");
    expect(cards.filter((item) => item.kind === "plan-card")).toHaveLength(1);
  });
});

describe("cascade mode in Chromium", () => {
  it("a flow's step waits for approval, then the flow completes; the feed shows both cards", async () => {
    await call("setModes", "cascade", "auto_run");
    expect(await call("send", "fix the bug in src/app.ts")).toBe("sent");
    await until(
      `e2e.activity().some((item) => item.kind === "cascade-step" && item.status === "waiting_approval")`,
    );
    const flowId = await call<string>("activeCascadeFlowId");
    await openFeed();
    await page.locator(".qv-activity-chip", { hasText: "waiting approval" }).waitFor();

    await call("approveCascadeStep", flowId, "edit");
    await until(`e2e.activity().some((item) => item.kind === "cascade-flow")`);
    expect(await call("activeCascadeFlowId")).toBeNull();
    await page.locator(".qv-activity-card", { hasText: "Cascade flow" }).waitFor();

    // A plan in the same conversation, for the look of all three kinds of card together.
    await call("setModes", "aiChat", "plan");
    await call("send", "Tidy the build");
    await until(`${planEntry}?.plan.status === "draft"`);
    await openFeed();
    await saveScreenshot(page, "plan-cascade-feed");
  });
});

const sentOfType = (type: string) => framesOfType(gateway, type);

describe("the conversation's plan card", () => {
  it("edits a draft step, accepts the plan and follows it to the end", async () => {
    const planId = await generatePlan();
    const card = page.locator(".qv-plan-card");
    await card.getByRole("button", { name: "Accept plan" }).waitFor();
    await card.getByRole("button", { name: "Edit" }).first().click();
    const field = card.getByRole("textbox", { name: "Edit step 1" });
    expect(await field.inputValue()).toBe("Read the project's README and build files");
    await field.fill("Read the README only");
    await saveScreenshot(page, "plan-card-editing");
    await card.getByRole("button", { name: "Save" }).click();
    await card.locator(".qv-plan-card__description", { hasText: "Read the README only" }).waitFor();
    expect(sentOfType("ai.plan.modify")).toMatchObject([
      {
        data: {
          planId,
          modifications: {
            action: "update",
            stepId: "step-1",
            changes: { description: "Read the README only" },
          },
        },
      },
    ]);

    await card.getByRole("button", { name: "Accept plan" }).click();
    await card.locator('.qv-card-badge[data-status="completed"]').waitFor();
    expect(sentOfType("ai.plan.accept")).toMatchObject([{ data: { planId } }]);
    expect(await card.getByRole("button").count()).toBe(0);
    await saveScreenshot(page, "plan-card-completed");
  });

  it("without a runtime session Save keeps the field and its text", async () => {
    await generatePlan();
    const card = page.locator(".qv-plan-card");
    await card.getByRole("button", { name: "Edit" }).first().click();
    await card.getByRole("textbox", { name: "Edit step 1" }).fill("Keep what I typed");
    await call("forgetRuntimeSession");
    await card.getByRole("button", { name: "Save" }).click();
    await until(`e2e.lastError() !== null`);
    expect(await card.getByRole("textbox", { name: "Edit step 1" }).inputValue()).toBe(
      "Keep what I typed",
    );
    expect(sentOfType("ai.plan.modify")).toEqual([]);
  });
});

describe("the conversation's cascade card", () => {
  it("retries a failed step, approves the waiting one and shows the flow complete", async () => {
    uninstallAgent();
    uninstallAgent = installPlanAgent(gateway, {
      stepDelayMs: 60,
      failingFlowStep: "read",
    }).uninstall;
    await call("setModes", "cascade", "auto_run");
    expect(await call("send", "Fix the login bug")).toBe("sent");
    const card = page.locator(".qv-cascade-card");
    await card.getByRole("button", { name: "Retry" }).waitFor();
    expect(await card.locator(".qv-card-badge").textContent()).toBe("awaiting recovery");
    // At the row's start: the run details may float over its other end.
    await card
      .getByRole("option")
      .first()
      .click({ position: { x: 8, y: 8 } });
    await card.getByText("1 selected").waitFor();
    await saveScreenshot(page, "cascade-card-recovery");
    const flowId = await call<string>("activeCascadeFlowId");

    await card.getByRole("button", { name: "Retry" }).click();
    await card.getByRole("button", { name: "Approve step" }).click();
    await card.locator('.qv-card-badge[data-status="completed"]').waitFor();
    expect(sentOfType("cascade.step.recover")).toMatchObject([
      { data: { flowId, stepId: "read", action: "retry" } },
    ]);
    expect(sentOfType("cascade.step.approve")).toMatchObject([
      { data: { flowId, stepId: "edit" } },
    ]);
    expect(await card.getByRole("button").count()).toBe(0);
    await saveScreenshot(page, "cascade-card-completed");
  });
});
