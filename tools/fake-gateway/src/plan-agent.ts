// The scripted agent's plan mode and cascade mode: a plan request is answered with the planning
// messages and a generated plan, which can be edited or rejected while a draft and runs step by
// step once accepted; a cascade request becomes a flow whose second step waits for approval (and
// whose chosen step may fail first and wait for a retry, skip or abort). The plan and flow in progress are what the two
// snapshot requests of a reconnecting desktop are answered with.
import type { GatewayFrame } from "@quorvantel/shared";
import { ConnectionError } from "./connections.js";
import type { FakeGateway } from "./gateway.js";
import { Pacer } from "./pacer.js";
import { isObject, type JsonObject } from "./json.js";

export interface PlanAgentOptions {
  /** Pause between the messages of a running plan or flow, so a person can watch them move. */
  stepDelayMs?: number;
  /** A flow step that fails on its first run and waits for the user's recovery. */
  failingFlowStep?: string;
}

interface PlanStep {
  id: string;
  description: string;
  status: string;
  targetFiles?: string[];
}

interface RunningPlan {
  id: string;
  title: string;
  status: string;
  conversationId?: string;
  workspaceId?: string;
  steps: PlanStep[];
}

interface CascadeStep {
  id: string;
  title: string;
  tool: string;
  status: string;
}

interface RunningFlow {
  id: string;
  conversationId?: string;
  steps: CascadeStep[];
}

const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

const PLAN_STEPS: Omit<PlanStep, "status">[] = [
  {
    id: "step-1",
    description: "Read the project's README and build files",
    targetFiles: ["README.md"],
  },
  { id: "step-2", description: "List what the request changes, file by file" },
  { id: "step-3", description: "Write the change and run the tests" },
];

const FLOW_STEPS: Omit<CascadeStep, "status">[] = [
  { id: "read", title: "Read the files involved", tool: "read_file" },
  { id: "edit", title: "Apply the edit", tool: "edit_file" },
  { id: "verify", title: "Run the tests", tool: "run_command" },
];

/** The agent's plan and flow in progress, per gateway. */
export class PlanAgent {
  plan: RunningPlan | null = null;
  flow: RunningFlow | null = null;
  #counter = 0;
  readonly #gateway: FakeGateway;
  readonly #pacer: Pacer;
  readonly #failingStep: string | undefined;

  constructor(gateway: FakeGateway, options: PlanAgentOptions) {
    this.#gateway = gateway;
    this.#pacer = new Pacer(gateway, options.stepDelayMs ?? 0);
    this.#failingStep = options.failingFlowStep;
  }

  generate(connection: number, turn: JsonObject): void {
    const conversationId = text(turn.conversationId);
    const workspaceId = text(turn.workspaceId);
    const requestId = text(turn.requestId) ?? `plan-request-${String(++this.#counter)}`;
    const plan: RunningPlan = {
      id: `plan-${String(++this.#counter)}`,
      title: `Plan: ${text(turn.prompt) ?? "the request"}`,
      status: "draft",
      ...(conversationId === undefined ? {} : { conversationId }),
      ...(workspaceId === undefined ? {} : { workspaceId }),
      steps: PLAN_STEPS.map((step) => ({ ...step, status: "pending" })),
    };
    this.plan = plan;
    const ids = { requestId, ...(conversationId === undefined ? {} : { conversationId }) };
    const send = (frame: GatewayFrame) => this.#gateway.send(frame, { connection });
    send({ type: "ai.plan.started", data: ids });
    send({ type: "ai.plan.thinking", data: { ...ids, message: "Reading the workspace" } });
    send({ type: "ai.plan.generated", data: { ...ids, plan: structuredClone(plan) } });
    send({ type: "ai.plan.thinking", data: { ...ids, done: true } });
  }

  accept(connection: number, planId: string | undefined): void {
    const plan = this.plan;
    if (plan === null || plan.id !== planId) return;
    plan.status = "in_progress";
    const frames: (() => GatewayFrame)[] = [
      () => ({ type: "ai.plan.accepted", data: { planId: plan.id } }),
    ];
    for (const step of plan.steps) {
      frames.push(() => {
        step.status = "in_progress";
        return { type: "ai.plan.step.start", data: { planId: plan.id, stepId: step.id } };
      });
      frames.push(() => {
        step.status = "completed";
        return { type: "ai.plan.step.complete", data: { planId: plan.id, stepId: step.id } };
      });
    }
    frames.push(() => {
      plan.status = "completed";
      return { type: "ai.plan.complete", data: { planId: plan.id } };
    });
    this.#pacer.send(connection, frames);
  }

  /** Applies one step change of a draft plan and answers the plan as it now is. */
  modify(connection: number, request: JsonObject): void {
    const plan = this.plan;
    const change = isObject(request.modifications) ? request.modifications : {};
    if (plan === null || plan.id !== text(request.planId) || plan.status !== "draft") return;
    const stepId = text(change.stepId);
    const description = (value: unknown) => (isObject(value) ? text(value.description) : undefined);
    if (change.action === "remove") {
      plan.steps = plan.steps.filter((step) => step.id !== stepId);
    } else if (change.action === "update") {
      const changed = description(change.changes);
      const step = plan.steps.find((entry) => entry.id === stepId);
      if (step !== undefined && changed !== undefined) step.description = changed;
    } else if (change.action === "add") {
      const added = description(change.step);
      if (added === undefined) return;
      plan.steps.push({
        id: `step-${String(++this.#counter)}`,
        description: added,
        status: "pending",
      });
    } else {
      return;
    }
    this.#gateway.send(
      { type: "ai.plan.modified", data: { planId: plan.id, plan: structuredClone(plan) } },
      { connection },
    );
  }

  reject(connection: number, planId: string | undefined): void {
    const plan = this.plan;
    if (plan === null || plan.id !== planId || plan.status !== "draft") return;
    plan.status = "rejected";
    this.#gateway.send({ type: "ai.plan.rejected", data: { planId: plan.id } }, { connection });
  }

  createFlow(connection: number, request: JsonObject): void {
    const conversationId = text(request.conversationId);
    const flow: RunningFlow = {
      id: `flow-${String(++this.#counter)}`,
      ...(conversationId === undefined ? {} : { conversationId }),
      steps: FLOW_STEPS.map((step) => ({ ...step, status: "pending" })),
    };
    this.flow = flow;
    const scoped = (data: JsonObject) => ({
      ...data,
      flowId: flow.id,
      ...(conversationId === undefined ? {} : { conversationId }),
    });
    const [read] = flow.steps;
    if (read === undefined) return;
    const failing = read.id === this.#failingStep;
    this.#pacer.send(connection, [
      () => ({
        type: "cascade.flow.created",
        data: scoped({
          flow: {
            id: flow.id,
            title: text(request.prompt) ?? "Cascade flow",
            status: "planning",
            steps: flow.steps.map(({ id, title, tool }) => ({ id, title, tool })),
          },
        }),
      }),
      () => ({ type: "cascade.flow.started", data: scoped({}) }),
      () => this.#stepFrame(read, "started", "running", scoped),
      failing
        ? () => ({
            ...this.#stepFrame(read, "recovery_required", "failed", scoped),
            data: scoped({ stepId: read.id, message: "The files could not be read" }),
          })
        : () => this.#stepFrame(read, "completed", "completed", scoped),
      ...(failing ? [] : this.#untilApproval(flow, read, scoped)),
    ]);
  }

  /** The frames after a finished step: the next one waits for approval. */
  #untilApproval(
    flow: RunningFlow,
    done: CascadeStep,
    scoped: (data: JsonObject) => JsonObject,
  ): (() => GatewayFrame)[] {
    const next = flow.steps[flow.steps.indexOf(done) + 1];
    return next === undefined
      ? []
      : [() => this.#stepFrame(next, "approval_required", "waiting_approval", scoped)];
  }

  #flowScope(flow: RunningFlow) {
    return (data: JsonObject) => ({
      ...data,
      flowId: flow.id,
      ...(flow.conversationId === undefined ? {} : { conversationId: flow.conversationId }),
    });
  }

  /** Retry runs the failed step again, skip goes on without it, abort ends the flow. */
  recoverStep(connection: number, request: JsonObject): void {
    const flow = this.flow;
    if (flow === null || flow.id !== text(request.flowId)) return;
    const failed = flow.steps.find((step) => step.id === text(request.stepId));
    if (failed?.status !== "failed") return;
    const scoped = this.#flowScope(flow);
    const action = text(request.action);
    if (action === "abort") {
      this.flow = null;
      this.#pacer.send(connection, [() => ({ type: "cascade.flow.cancelled", data: scoped({}) })]);
      return;
    }
    const resumed: (() => GatewayFrame)[] = [
      () => ({ type: "cascade.flow.started", data: scoped({}) }),
    ];
    if (action === "retry") {
      resumed.push(
        () => this.#stepFrame(failed, "started", "running", scoped),
        () => this.#stepFrame(failed, "completed", "completed", scoped),
      );
    } else {
      failed.status = "skipped";
    }
    this.#pacer.send(connection, [...resumed, ...this.#untilApproval(flow, failed, scoped)]);
  }

  approveStep(connection: number, request: JsonObject): void {
    const flow = this.flow;
    if (flow === null || flow.id !== text(request.flowId)) return;
    const approved = flow.steps.find((step) => step.id === text(request.stepId));
    if (approved?.status !== "waiting_approval") return;
    const scoped = this.#flowScope(flow);
    const rest = flow.steps.slice(flow.steps.indexOf(approved) + 1);
    this.#pacer.send(connection, [
      () => this.#stepFrame(approved, "approved", "running", scoped),
      () => this.#stepFrame(approved, "completed", "completed", scoped),
      ...rest.flatMap((step) => [
        () => this.#stepFrame(step, "started", "running", scoped),
        () => this.#stepFrame(step, "completed", "completed", scoped),
      ]),
      () => {
        this.flow = null;
        return { type: "cascade.flow.completed", data: scoped({}) };
      },
    ]);
  }

  #stepFrame(
    step: CascadeStep,
    event: string,
    status: string,
    scoped: (data: JsonObject) => JsonObject,
  ): GatewayFrame {
    step.status = status;
    return {
      type: `cascade.step.${event}`,
      data: scoped({ stepId: step.id, stepName: step.title, tool: step.tool }),
    };
  }

  /** The snapshot answers: every plan this agent holds, and the flow in progress. */
  answerSnapshot(connection: number, request: JsonObject): void {
    const correlationId = text(request.correlationId);
    if (request.type === "plan_snapshot_request") {
      this.#gateway.send(
        {
          type: "plan_snapshot_response",
          correlationId,
          data: { plans: this.plan === null ? [] : [structuredClone(this.plan)] },
        } as GatewayFrame,
        { connection },
      );
      return;
    }
    const flow = this.flow;
    this.#gateway.send(
      {
        type: "cascade_snapshot_response",
        correlationId,
        data:
          flow === null
            ? {}
            : {
                flowId: flow.id,
                steps: Object.fromEntries(
                  flow.steps.map(({ id, title, tool, status }) => [id, { title, tool, status }]),
                ),
              },
      } as GatewayFrame,
      { connection },
    );
  }

  stop(): void {
    this.#pacer.stop();
  }
}

/**
 * Lets the scripted agent answer plan and cascade requests and the snapshot requests on every
 * connection; returns the agent (its plan and flow in progress) and the undo.
 */
export function installPlanAgent(
  gateway: FakeGateway,
  options: PlanAgentOptions = {},
): { agent: PlanAgent; uninstall: () => void } {
  const agent = new PlanAgent(gateway, options);
  const unsubscribe = gateway.onFrame(({ connection, frame }) => {
    if (frame === null) return;
    try {
      react(agent, connection, frame as GatewayFrame & JsonObject);
    } catch (error) {
      if (!(error instanceof ConnectionError)) throw error;
    }
  });
  return {
    agent,
    uninstall: () => {
      unsubscribe();
      agent.stop();
    },
  };
}

function react(agent: PlanAgent, connection: number, received: GatewayFrame & JsonObject): void {
  const data = isObject(received.data) ? received.data : {};
  switch (received.type) {
    case "ai.plan.generate":
      agent.generate(connection, data);
      return;
    case "ai.plan.accept":
      agent.accept(connection, text(data.planId));
      return;
    case "ai.plan.modify":
      agent.modify(connection, data);
      return;
    case "ai.plan.reject":
      agent.reject(connection, text(data.planId));
      return;
    case "cascade.flow.create":
      agent.createFlow(connection, data);
      return;
    case "cascade.step.approve":
      agent.approveStep(connection, data);
      return;
    case "cascade.step.recover":
      agent.recoverStep(connection, data);
      return;
    case "plan_snapshot_request":
    case "cascade_snapshot_request":
      agent.answerSnapshot(connection, received);
      return;
  }
}
