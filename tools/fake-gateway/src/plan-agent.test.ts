import { afterEach, describe, expect, it } from "vitest";
import { installPlanAgent, type PlanAgentOptions } from "./plan-agent.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";
import type { TestClient } from "./test-support/ws-client.js";

const fixture = usePlainGateway();
let uninstall: () => void = () => undefined;
afterEach(() => uninstall());

interface Frame {
  type: string;
  correlationId?: string;
  data: Record<string, unknown>;
}

async function received(client: TestClient, count: number): Promise<Frame[]> {
  const frames: Frame[] = [];
  for (let i = 0; i < count; i++) frames.push(JSON.parse(await client.next()) as Frame);
  return frames;
}

async function connected(options: PlanAgentOptions = {}): Promise<TestClient> {
  uninstall = installPlanAgent(fixture.gateway(), options).uninstall;
  const app = await fixture.open();
  app.ws.send(JSON.stringify(validHello));
  await app.next();
  return app;
}

const send = (app: TestClient, frame: Record<string, unknown>) =>
  app.ws.send(JSON.stringify(frame));

describe("the plan agent", () => {
  it("answers a plan request with planning and a draft plan, runs it once accepted", async () => {
    const app = await connected();
    send(app, {
      type: "ai.plan.generate",
      data: { prompt: "Tidy", conversationId: "c1", workspaceId: "desktop:/w", requestId: "r1" },
    });
    const planning = await received(app, 4);
    expect(planning.map((frame) => frame.type)).toEqual([
      "ai.plan.started",
      "ai.plan.thinking",
      "ai.plan.generated",
      "ai.plan.thinking",
    ]);
    expect(planning[2]?.data).toMatchObject({
      requestId: "r1",
      conversationId: "c1",
      plan: { title: "Plan: Tidy", status: "draft", steps: [{ status: "pending" }, {}, {}] },
    });
    const planId = (planning[2]?.data.plan as { id: string }).id;

    send(app, { type: "ai.plan.accept", data: { planId: "someone-else" } });
    send(app, { type: "ai.plan.accept", data: { planId } });
    const run = await received(app, 8);
    expect(run.map((frame) => frame.type)).toEqual([
      "ai.plan.accepted",
      ...["1", "2", "3"].flatMap(() => ["ai.plan.step.start", "ai.plan.step.complete"]),
      "ai.plan.complete",
    ]);
    expect(run[1]?.data).toEqual({ planId, stepId: "step-1" });
  });

  it("answers both snapshot requests with the plan and flow in progress, under their id", async () => {
    const app = await connected();
    send(app, { type: "ai.plan.generate", data: { prompt: "Tidy", conversationId: "c1" } });
    await received(app, 4);
    send(app, { type: "cascade.flow.create", data: { prompt: "Fix", conversationId: "c1" } });
    const flow = await received(app, 5);
    expect(flow.map((frame) => frame.type)).toEqual([
      "cascade.flow.created",
      "cascade.flow.started",
      "cascade.step.started",
      "cascade.step.completed",
      "cascade.step.approval_required",
    ]);
    send(app, { type: "plan_snapshot_request", correlationId: "snap-1-5", data: {} });
    send(app, { type: "cascade_snapshot_request", correlationId: "snap-1-5", data: {} });
    const [plans, cascade] = await received(app, 2);
    expect(plans).toMatchObject({
      type: "plan_snapshot_response",
      correlationId: "snap-1-5",
      data: { plans: [{ status: "draft", conversationId: "c1" }] },
    });
    expect(cascade).toMatchObject({
      type: "cascade_snapshot_response",
      correlationId: "snap-1-5",
      data: {
        steps: {
          read: { status: "completed" },
          edit: { status: "waiting_approval" },
          verify: { status: "pending" },
        },
      },
    });
  });

  it("finishes a flow once its waiting step is approved", async () => {
    const app = await connected();
    send(app, { type: "cascade.flow.create", data: { prompt: "Fix" } });
    const [created] = await received(app, 5);
    const flowId = (created?.data.flow as { id: string }).id;
    send(app, { type: "cascade.step.approve", data: { flowId, stepId: "read" } });
    send(app, { type: "cascade.step.approve", data: { flowId, stepId: "edit" } });
    const rest = await received(app, 5);
    expect(rest.map((frame) => frame.type)).toEqual([
      "cascade.step.approved",
      "cascade.step.completed",
      "cascade.step.started",
      "cascade.step.completed",
      "cascade.flow.completed",
    ]);
    send(app, { type: "cascade_snapshot_request", correlationId: "snap-2-1", data: {} });
    const [snapshot] = await received(app, 1);
    expect(snapshot?.data).toEqual({});
  });

  it("edits a draft plan step by step and answers each change with the plan", async () => {
    const app = await connected();
    send(app, { type: "ai.plan.generate", data: { prompt: "Tidy" } });
    const planId = ((await received(app, 4))[2]?.data.plan as { id: string }).id;
    const modify = (modifications: Record<string, unknown>) =>
      send(app, { type: "ai.plan.modify", data: { planId, modifications } });
    modify({ action: "update", stepId: "step-1", changes: { description: "Read it all" } });
    modify({ action: "remove", stepId: "step-2" });
    modify({ action: "add", step: { description: "Ship it" } });
    modify({ action: "reorder", stepIds: [] });
    send(app, { type: "ai.plan.reject", data: { planId } });
    const answers = await received(app, 4);
    expect(answers.map((frame) => frame.type)).toEqual([
      "ai.plan.modified",
      "ai.plan.modified",
      "ai.plan.modified",
      "ai.plan.rejected",
    ]);
    const steps = (answers[2]?.data.plan as { steps: { description: string }[] }).steps;
    expect(steps.map((step) => step.description)).toEqual([
      "Read it all",
      "Write the change and run the tests",
      "Ship it",
    ]);
  });

  it.each([
    [
      "retry",
      [
        "cascade.flow.started",
        "cascade.step.started",
        "cascade.step.completed",
        "cascade.step.approval_required",
      ],
    ],
    ["skip", ["cascade.flow.started", "cascade.step.approval_required"]],
    ["abort", ["cascade.flow.cancelled"]],
  ])("a failed step waits for recovery; %s goes on", async (action, frames) => {
    const app = await connected({ failingFlowStep: "read" });
    send(app, { type: "cascade.flow.create", data: { prompt: "Fix" } });
    const start = await received(app, 4);
    expect(start.map((frame) => frame.type).at(-1)).toBe("cascade.step.recovery_required");
    const flowId = (start[0]?.data.flow as { id: string }).id;
    send(app, { type: "cascade.step.recover", data: { flowId, stepId: "read", action } });
    const rest = await received(app, frames.length);
    expect(rest.map((frame) => frame.type)).toEqual(frames);
  });
});
