// The scripted background agents: `background.agent.spawn` starts an agent that reads the
// workspace and then waits for the approval of a test run; approving the tool runs it and the
// agent becomes ready for review with logs, artifacts and a review bundle. Every other
// `background.agent.*` request is answered with `background_agent_response` as a gateway does:
// the agent's new state, or its logs, artifacts or timeline. An unknown agent id is answered
// with `background_agent_error`.
import type { GatewayFrame } from "@quorvantel/shared";
import { ConnectionError } from "./connections.js";
import type { FakeGateway } from "./gateway.js";
import { isObject, type JsonObject } from "./json.js";
import { Pacer } from "./pacer.js";

export interface BackgroundAgentOptions {
  /** Pause between the messages of a running agent, so a person can watch it move. */
  stepDelayMs?: number;
}

/** One agent as the gateway keeps it; `status` is the gateway's own word. */
export interface FakeAgentRecord extends JsonObject {
  id: string;
  workUnitId: string;
  task: string;
  status: string;
  /** percent */
  progress: number;
  currentStep?: string;
  executionMode: string;
  ownerSurface: string;
  runtime?: string;
  branchName: string;
  conversationId?: string;
  targetSession?: string;
  workspaceId?: string;
  toolCallId?: string;
  summary?: string;
  reviewBundle?: JsonObject;
  logsCount?: number;
  artifactsCount?: number;
}

export interface FakeAgentLists {
  logs: JsonObject[];
  artifacts: JsonObject[];
  timeline: JsonObject[];
}

interface FakeAgent {
  record: FakeAgentRecord;
  lists: FakeAgentLists;
  connection: number;
}

const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

/** The requests answered with the agent's new state: the reply's inner type and the new status. */
const STATE_CHANGES: Readonly<Record<string, [reply: string, status: string]>> = {
  "background.agent.pause": ["background_agent_paused", "paused"],
  "background.agent.resume": ["background_agent_resumed", "running"],
  "background.agent.cancel": ["background_agent_cancelled", "cancelled"],
  "background.agent.accept": ["background_agent_accepted", "completed"],
  "background.agent.revert": ["background_agent_reverted", "completed"],
  "background.agent.plan.approve": ["background_agent_plan_approved", "running"],
  "background.agent.plan.reject": ["background_agent_plan_rejected", "cancelled"],
};

const LIST_REPLIES: Readonly<Record<string, keyof FakeAgentLists>> = {
  "background.agent.logs": "logs",
  "background.agent.artifacts": "artifacts",
  "background.agent.timeline": "timeline",
};

/** The background agents of one gateway, by id in spawn order. */
export class BackgroundAgents {
  readonly agents = new Map<string, FakeAgent>();
  #counter = 0;
  readonly #gateway: FakeGateway;
  readonly #pacer: Pacer;

  constructor(gateway: FakeGateway, options: BackgroundAgentOptions) {
    this.#gateway = gateway;
    this.#pacer = new Pacer(gateway, options.stepDelayMs ?? 0);
  }

  /** The agent's record as the gateway holds it now. */
  record(agentId: string): FakeAgentRecord | undefined {
    return this.agents.get(agentId)?.record;
  }

  /** Replaces an agent's artifacts (for tests of what the desktop does with their links). */
  setArtifacts(agentId: string, artifacts: JsonObject[]): void {
    const agent = this.agents.get(agentId);
    if (agent !== undefined) agent.lists.artifacts = artifacts;
  }

  /** Moves an agent on to a running step and tells the desktop. */
  progress(agentId: string, percent: number, step: string): void {
    const agent = this.agents.get(agentId);
    if (agent === undefined) return;
    this.#gateway.send(this.#advance(agent, percent, step), { connection: agent.connection });
  }

  #advance(agent: FakeAgent, percent: number, step: string): GatewayFrame {
    Object.assign(agent.record, { status: "running", progress: percent, currentStep: step });
    this.#note(agent, step, "running");
    return this.#event(agent, "background.agent.progress");
  }

  /** Makes an agent wait for the approval of one tool call and tells the desktop. */
  requestToolApproval(agentId: string, toolCallId: string, summary: string): void {
    const agent = this.agents.get(agentId);
    if (agent === undefined) return;
    this.#gateway.send(this.#awaitApproval(agent, toolCallId, summary), {
      connection: agent.connection,
    });
  }

  #awaitApproval(agent: FakeAgent, toolCallId: string, summary: string): GatewayFrame {
    Object.assign(agent.record, { status: "awaiting_approval", toolCallId, summary });
    return this.#event(agent, "background.agent.approval.required");
  }

  spawn(connection: number, request: JsonObject): void {
    const number = ++this.#counter;
    const id = `agent-${String(number)}`;
    const config = isObject(request.config) ? request.config : {};
    const record: FakeAgentRecord = {
      id,
      workUnitId: `wu-${String(number)}`,
      task: text(request.task) ?? "Background task",
      status: "provisioning",
      progress: 0,
      currentStep: "Provisioning the workspace runtime",
      executionMode: "background",
      ownerSurface: "desktop",
      branchName: `agent/${id}`,
      ...routing(request),
      ...(text(config.workspaceId) === undefined ? {} : { workspaceId: text(config.workspaceId) }),
    };
    if (record.targetSession !== undefined) record.runtime = record.targetSession;
    const agent: FakeAgent = {
      record,
      connection,
      lists: { logs: [], artifacts: [], timeline: [] },
    };
    this.agents.set(id, agent);
    this.#note(agent, "Spawned", "spawned");
    this.#reply(agent, "background_agent_status");
    this.#pacer.send(connection, [
      () => this.#advance(agent, 30, "Reading the workspace"),
      () => this.#awaitApproval(agent, `tool-${String(number)}`, "Run the test suite"),
    ]);
  }

  approveTool(agent: FakeAgent, request: JsonObject): void {
    const record = agent.record;
    if (text(request.toolCallId) !== record.toolCallId) return;
    delete record.toolCallId;
    delete record.summary;
    if (request.decision === "reject") {
      record.status = "cancelled";
      this.#gateway.send(this.#event(agent, "background.agent.cancelled"), {
        connection: agent.connection,
      });
      return;
    }
    Object.assign(record, { status: "running", progress: 70, currentStep: "Running the tests" });
    this.#reply(agent, "background_agent_tool_approved");
    this.#pacer.send(agent.connection, [
      () => {
        this.#finish(agent);
        return this.#replyFrame(agent, "background_agent_status");
      },
    ]);
  }

  #finish(agent: FakeAgent): void {
    const { record, lists } = agent;
    Object.assign(record, {
      status: "ready_for_review",
      progress: 100,
      currentStep: "Ready for review: 2 files changed, tests pass",
      reviewBundle: {
        summary: "Tests pass after the change",
        changedFiles: ["src/app.ts", "src/app.test.ts"],
        diffArtifactIds: ["diff-1"],
        testResultArtifactIds: ["tests-1"],
        riskFlags: [{ id: "risk-1", label: "Touches start-up", level: "medium" }],
      },
    });
    lists.logs.push(
      { id: "log-1", level: "info", message: "Read 12 files", timestamp: Date.now() },
      { id: "log-2", level: "info", message: "npm test: 48 passed", timestamp: Date.now() },
    );
    lists.artifacts = [
      { id: "diff-1", name: "change.diff", type: "diff", uri: "https://example.test/diff-1" },
      { id: "tests-1", name: "test-report.txt", type: "test_result", size: 2048 },
    ];
    Object.assign(record, { logsCount: lists.logs.length, artifactsCount: lists.artifacts.length });
    this.#note(agent, "Tests passed", "ready_for_review");
  }

  /** Answers one `background.agent.*` request. */
  handle(connection: number, type: string, request: JsonObject): void {
    if (type === "background.agent.spawn") {
      this.spawn(connection, request);
      return;
    }
    if (type === "background.agent.list") {
      this.#gateway.send(
        response("background_agent_list", {
          ...routing(request),
          agents: [...this.agents.values()].map((agent) => structuredClone(agent.record)),
        }),
        { connection },
      );
      return;
    }
    const agentId = text(request.agentId) ?? "";
    const agent = this.agents.get(agentId);
    if (agent === undefined) {
      this.#gateway.send(
        {
          type: "background_agent_error",
          data: { agentId, error: { message: `Unknown background agent: ${agentId}` } },
        },
        { connection },
      );
      return;
    }
    agent.connection = connection;
    this.#answer(agent, type, request);
  }

  #answer(agent: FakeAgent, type: string, request: JsonObject): void {
    const change = STATE_CHANGES[type];
    if (change !== undefined) {
      const [reply, status] = change;
      agent.record.status = status;
      this.#note(agent, reply.replace("background_agent_", "").replace("_", " "), status);
      this.#reply(agent, reply);
      return;
    }
    const list = LIST_REPLIES[type];
    if (list !== undefined) {
      this.#gateway.send(
        response(`background_agent_${list}`, {
          agentId: agent.record.id,
          [list]: structuredClone(agent.lists[list]),
        }),
        { connection: agent.connection },
      );
      return;
    }
    if (type === "background.agent.approve.tool") this.approveTool(agent, request);
    else if (type === "background.agent.status") this.#reply(agent, "background_agent_status");
    else if (type === "background.agent.steer") {
      agent.record.currentStep = `Steered: ${text(request.message) ?? ""}`;
      this.#gateway.send(this.#event(agent, "background.agent.progress"), {
        connection: agent.connection,
      });
    }
  }

  #note(agent: FakeAgent, title: string, status: string): void {
    const { timeline } = agent.lists;
    timeline.push({
      id: `${agent.record.id}-event-${String(timeline.length + 1)}`,
      type: "work_unit.status",
      title: title.charAt(0).toUpperCase() + title.slice(1),
      status,
      timestamp: Date.now(),
    });
  }

  #replyFrame(agent: FakeAgent, inner: string): GatewayFrame {
    const { record } = agent;
    return response(inner, {
      ...routing(record),
      agentId: record.id,
      status: structuredClone(record),
    });
  }

  #reply(agent: FakeAgent, inner: string): void {
    this.#gateway.send(this.#replyFrame(agent, inner), { connection: agent.connection });
  }

  /** An agent event carrying the record's fields, as the gateway's events do. */
  #event(agent: FakeAgent, type: string): GatewayFrame {
    const { id, ...fields } = structuredClone(agent.record);
    return { type, data: { ...fields, agentId: id } };
  }

  stop(): void {
    this.#pacer.stop();
  }
}

function routing(request: JsonObject): { conversationId?: string; targetSession?: string } {
  const conversationId = text(request.conversationId);
  const targetSession = text(request.targetSession);
  return {
    ...(conversationId === undefined ? {} : { conversationId }),
    ...(targetSession === undefined ? {} : { targetSession }),
  };
}

function response(inner: string, data: JsonObject): GatewayFrame {
  return { type: "background_agent_response", data: { ...data, type: inner } };
}

/**
 * Lets the scripted background agents answer `background.agent.*` on every connection; returns
 * the agents and the undo.
 */
export function installBackgroundAgents(
  gateway: FakeGateway,
  options: BackgroundAgentOptions = {},
): { agents: BackgroundAgents; uninstall: () => void } {
  const agents = new BackgroundAgents(gateway, options);
  const unsubscribe = gateway.onFrame(({ connection, frame }) => {
    if (!frame?.type.startsWith("background.agent.")) return;
    const received = frame as GatewayFrame & JsonObject;
    try {
      agents.handle(connection, received.type, isObject(received.data) ? received.data : {});
    } catch (error) {
      if (!(error instanceof ConnectionError)) throw error;
    }
  });
  return {
    agents,
    uninstall: () => {
      unsubscribe();
      agents.stop();
    },
  };
}
