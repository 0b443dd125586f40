import { afterEach, describe, expect, it } from "vitest";
import { installBackgroundAgents, type BackgroundAgents } from "./background-agents.js";
import { validHello } from "./test-support/hello.js";
import { usePlainGateway } from "./test-support/plain-gateway.js";
import type { TestClient } from "./test-support/ws-client.js";

const fixture = usePlainGateway();
let uninstall: () => void = () => undefined;
afterEach(() => uninstall());

interface Frame {
  type: string;
  data: Record<string, unknown>;
}

async function received(client: TestClient, count: number): Promise<Frame[]> {
  const frames: Frame[] = [];
  for (let i = 0; i < count; i++) frames.push(JSON.parse(await client.next()) as Frame);
  return frames;
}

async function connected(): Promise<{ app: TestClient; agents: BackgroundAgents }> {
  const installed = installBackgroundAgents(fixture.gateway());
  uninstall = installed.uninstall;
  const app = await fixture.open();
  app.ws.send(JSON.stringify(validHello));
  await app.next();
  return { app, agents: installed.agents };
}

const send = (app: TestClient, type: string, data: Record<string, unknown>) =>
  app.ws.send(JSON.stringify({ type, data }));

const ROUTING = { conversationId: "c1", targetSession: "rs-1" };

describe("the scripted background agents", () => {
  it("a spawned agent reads the workspace, waits for a tool approval, then is ready for review", async () => {
    const { app } = await connected();
    send(app, "background.agent.spawn", {
      task: "Fix the flaky test",
      config: { workspaceId: "desktop:/w" },
      ...ROUTING,
    });
    const spawned = await received(app, 3);
    expect(spawned.map((frame) => [frame.type, frame.data.type])).toEqual([
      ["background_agent_response", "background_agent_status"],
      ["background.agent.progress", undefined],
      ["background.agent.approval.required", undefined],
    ]);
    expect(spawned[0]?.data).toMatchObject({
      ...ROUTING,
      status: {
        id: "agent-1",
        task: "Fix the flaky test",
        status: "provisioning",
        workspaceId: "desktop:/w",
      },
    });
    expect(spawned[2]?.data).toMatchObject({
      agentId: "agent-1",
      toolCallId: "tool-1",
      ...ROUTING,
    });

    send(app, "background.agent.approve.tool", {
      agentId: "agent-1",
      toolCallId: "tool-1",
      decision: "approve",
    });
    const finished = await received(app, 2);
    expect(finished.map((frame) => frame.data.type)).toEqual([
      "background_agent_tool_approved",
      "background_agent_status",
    ]);
    expect(finished[1]?.data.status).toMatchObject({ status: "ready_for_review", progress: 100 });

    send(app, "background.agent.artifacts", { agentId: "agent-1" });
    const [artifacts] = await received(app, 1);
    expect(artifacts?.data).toMatchObject({
      type: "background_agent_artifacts",
      agentId: "agent-1",
      artifacts: [{ id: "diff-1" }, { id: "tests-1" }],
    });
  });

  it.each([
    ["background.agent.pause", "background_agent_paused", "paused"],
    ["background.agent.resume", "background_agent_resumed", "running"],
    ["background.agent.cancel", "background_agent_cancelled", "cancelled"],
    ["background.agent.accept", "background_agent_accepted", "completed"],
    ["background.agent.plan.reject", "background_agent_plan_rejected", "cancelled"],
  ])("%s is answered with %s and the new status", async (request, reply, status) => {
    const { app } = await connected();
    send(app, "background.agent.spawn", { task: "t" });
    await received(app, 3);
    send(app, request, { agentId: "agent-1" });
    const [answer] = await received(app, 1);
    expect(answer?.data).toMatchObject({ type: reply, agentId: "agent-1", status: { status } });
  });

  it("lists its agents, answers logs and timeline, and refuses an unknown agent", async () => {
    const { app, agents } = await connected();
    send(app, "background.agent.spawn", { task: "t" });
    await received(app, 3);
    agents.requestToolApproval("agent-1", "tool-x", "Delete the cache");
    const [approval] = await received(app, 1);
    expect(approval?.data).toMatchObject({ toolCallId: "tool-x", summary: "Delete the cache" });

    send(app, "background.agent.list", ROUTING);
    send(app, "background.agent.timeline", { agentId: "agent-1" });
    send(app, "background.agent.logs", { agentId: "nobody" });
    const [list, timeline, error] = await received(app, 3);
    expect(list?.data).toMatchObject({ type: "background_agent_list", ...ROUTING });
    expect(list?.data.agents).toHaveLength(1);
    expect(timeline?.data).toMatchObject({
      type: "background_agent_timeline",
      timeline: [{ title: "Spawned" }, { title: "Reading the workspace" }],
    });
    expect(error).toEqual({
      type: "background_agent_error",
      data: { agentId: "nobody", error: { message: "Unknown background agent: nobody" } },
    });
  });
});
