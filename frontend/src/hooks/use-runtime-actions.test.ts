// The runtime actions through the real stores and the bridge double: what each sends, what each
// refuses, and what a cascade flow or background agent carries as context and model.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { startGatewayHarness, type GatewayHarness } from "../gateway/test-support";
import { selectedContextPlace } from "../gateway/chat/store-places";
import { RUNTIME_NOT_READY } from "../gateway/chat/send-turn";
import type { DesktopSelectedContext } from "../lib/outgoing-messages";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useByokStore } from "../stores/byok-store";
import { useConnectionStore } from "../stores/connection-store";
import { useProviderStore } from "../stores/provider-store";
import { useSessionStore } from "../stores/session-store";
import { runtimeActions, SEND_FAILED, WORKSPACE_REQUIRED } from "./use-runtime-actions";

let gateway: GatewayHarness;
const WORKSPACE = { path: "/w/app", name: "app" };
const ROUTING = { conversationId: "c-1", targetSession: "rs-1" };
const PLAN_ROUTING = {
  surfaceMode: "plan",
  executionRoute: "ARCHITECT",
  workflowPhase: "plan",
  planModeActive: true,
};

beforeEach(() => {
  gateway = startGatewayHarness();
  useSessionStore.setState({
    workspace: WORKSPACE,
    runtimeSessionId: "rs-1",
    conversationId: "c-1",
    permissionMode: "auto_run",
  });
  useProviderStore.getState().reset();
  useByokStore.setState({ activeProvider: null, configs: {}, usageMode: "SAAS" });
});
afterEach(() => uninstallNativeDouble());

const last = () => gateway.sent().at(-1);
const lastError = () => useConnectionStore.getState().lastError;

type Call = (actions: typeof runtimeActions) => Promise<void>;

describe("each action's message", () => {
  it.each<[string, Call, string, Record<string, unknown>]>([
    ["acceptPlan", (a) => a.acceptPlan("p1"), "ai.plan.accept", { planId: "p1", ...PLAN_ROUTING }],
    [
      "rejectPlan",
      (a) => a.rejectPlan("p1", "too broad"),
      "ai.plan.reject",
      { planId: "p1", reason: "too broad", ...PLAN_ROUTING },
    ],
    [
      "modifyPlan",
      (a) => a.modifyPlan("p1", { action: "remove", stepId: "s2" }),
      "ai.plan.modify",
      { planId: "p1", modifications: { action: "remove", stepId: "s2" } },
    ],
    ["cancelPlan", (a) => a.cancelPlan("p1"), "ai.plan.cancel", { planId: "p1" }],
    ["listPlans", (a) => a.listPlans(), "ai.plan.list", PLAN_ROUTING],
    ["startCascadeFlow", (a) => a.startCascadeFlow("f1"), "cascade.flow.start", { flowId: "f1" }],
    [
      "cancelCascadeFlow",
      (a) => a.cancelCascadeFlow("f1"),
      "cascade.flow.cancel",
      { flowId: "f1" },
    ],
    ["getCascadeStatus", (a) => a.getCascadeStatus("f1"), "cascade.flow.status", { flowId: "f1" }],
    [
      "approveCascadeStep",
      (a) => a.approveCascadeStep("f1", "s1"),
      "cascade.step.approve",
      { flowId: "f1", stepId: "s1" },
    ],
    [
      "rejectCascadeStep",
      (a) => a.rejectCascadeStep("f1", "s1", "no"),
      "cascade.step.reject",
      { flowId: "f1", stepId: "s1", reason: "no" },
    ],
    [
      "recoverCascadeStep",
      (a) => a.recoverCascadeStep("f1", "s1", "skip"),
      "cascade.step.recover",
      { flowId: "f1", stepId: "s1", action: "skip" },
    ],
    ["queryCascadeFlow", (a) => a.queryCascadeFlow(), "cascade.flow.query", {}],
    [
      "createCheckpoint",
      (a) => a.createCheckpoint("file:///w/app/a.ts", "text", "before"),
      "checkpoint.create",
      {
        workspaceId: "desktop:/w/app",
        fileUri: "file:///w/app/a.ts",
        content: "text",
        name: "before",
      },
    ],
    [
      "listCheckpoints",
      (a) => a.listCheckpoints(undefined, 5),
      "checkpoint.list",
      { workspaceId: "desktop:/w/app", limit: 5 },
    ],
    [
      "renameCheckpoint",
      (a) => a.renameCheckpoint("k1", "good"),
      "checkpoint.rename",
      { workspaceId: "desktop:/w/app", checkpointId: "k1", name: "good" },
    ],
    [
      "revertCheckpoint",
      (a) => a.revertCheckpoint("k1"),
      "checkpoint.revert",
      { checkpointId: "k1" },
    ],
    [
      "deleteCheckpoint",
      (a) => a.deleteCheckpoint("k1"),
      "checkpoint.delete",
      { checkpointId: "k1" },
    ],
    ["listBackgroundAgents", (a) => a.listBackgroundAgents(), "background.agent.list", {}],
    [
      "pauseBackgroundAgent",
      (a) => a.pauseBackgroundAgent("ag1"),
      "background.agent.pause",
      { agentId: "ag1" },
    ],
    [
      "getBackgroundAgentTimeline",
      (a) => a.getBackgroundAgentTimeline("ag1"),
      "background.agent.timeline",
      { agentId: "ag1" },
    ],
    [
      "steerBackgroundAgent",
      (a) => a.steerBackgroundAgent("ag1", "use pnpm"),
      "background.agent.steer",
      { agentId: "ag1", message: "use pnpm" },
    ],
    [
      "rejectBackgroundAgentTool",
      (a) => a.rejectBackgroundAgentTool("ag1", "t1"),
      "background.agent.approve.tool",
      { agentId: "ag1", toolCallId: "t1", decision: "reject" },
    ],
  ])("%s", async (_, call, type, data) => {
    useConnectionStore.getState().setError("old");
    await call(runtimeActions);
    expect(last()).toMatchObject({ type, data: { ...data, ...ROUTING } });
    expect(Object.keys(last() ?? {})).toEqual(["type", "data"]);
    expect(lastError()).toBeNull();
  });
});

describe("refusals and failures", () => {
  it.each<[string, Call, Record<string, unknown>, string]>([
    [
      "a plan action without a runtime session",
      (a) => a.cancelPlan("p1"),
      { runtimeSessionId: null },
      RUNTIME_NOT_READY,
    ],
    [
      "a checkpoint list without a folder",
      (a) => a.listCheckpoints(),
      { workspace: null },
      WORKSPACE_REQUIRED,
    ],
    [
      "a spawn without any workspace",
      (a) => a.spawnBackgroundAgent("t"),
      { workspace: null },
      WORKSPACE_REQUIRED,
    ],
    [
      "a cascade flow without a runtime session",
      (a) => a.createCascadeFlow("go"),
      { runtimeSessionId: null },
      RUNTIME_NOT_READY,
    ],
  ])("%s rejects, shows the text and sends nothing", async (_, call, state, text) => {
    useSessionStore.setState(state);
    await expect(call(runtimeActions)).rejects.toThrow(text);
    expect(lastError()).toBe(text);
    expect(gateway.sent()).toEqual([]);
  });

  it("accepting a plan leaves plan mode even when nothing can be sent", async () => {
    useSessionStore.setState({ runtimeSessionId: null, permissionMode: "plan" });
    await expect(runtimeActions.acceptPlan("p1")).rejects.toThrow(RUNTIME_NOT_READY);
    expect(useSessionStore.getState().permissionMode).toBe("ask");
  });

  it.each([
    ["the failure's text", () => Promise.reject(new Error("socket closed")), "socket closed"],
    ["the fallback for a wordless failure", () => Promise.reject(new Error("")), SEND_FAILED],
  ])("a failed hand-over shows %s and fails the caller", async (_, answer, text) => {
    gateway.native.handle("ws_send", answer);
    await expect(runtimeActions.startCascadeFlow("f1")).rejects.toThrow();
    expect(lastError()).toBe(text);
  });
});

describe("context and model of a flow or agent", () => {
  const selection = (...relPaths: string[]): DesktopSelectedContext => ({
    source: "desktop_context_picker",
    files: relPaths.map((relPath) => ({ relPath, path: `/w/app/${relPath}`, name: relPath })),
    todos: [],
  });
  let undoPick: () => void = () => undefined;
  const pick = (picked: DesktopSelectedContext | null) => {
    undoPick = selectedContextPlace.fill({ payload: () => picked });
  };
  afterEach(() => undoPick());

  beforeEach(() => {
    gateway.native.handle("workspace_read_file", ({ path }) => {
      if (path === "gone.ts") throw new Error("No such file");
      return `text of ${String(path)}`;
    });
  });

  it("reads the picked files; an unreadable one is dropped, a repeated path sent once", async () => {
    pick(selection("a.ts", "gone.ts", "b.ts"));
    await runtimeActions.createCascadeFlow("rename", {
      files: [
        { path: "b.ts", content: "caller's b" },
        { path: "c.ts", content: "caller's c" },
      ],
    });
    expect(last()).toMatchObject({
      type: "cascade.flow.create",
      data: {
        prompt: "rename",
        workspaceId: "desktop:/w/app",
        workspaceRoot: "/w/app",
        ...ROUTING,
        context: {
          files: [
            { path: "b.ts", content: "text of b.ts" },
            { path: "c.ts", content: "caller's c" },
            { path: "a.ts", content: "text of a.ts" },
          ],
          selectedWorkspaceContext: selection("a.ts", "gone.ts", "b.ts"),
        },
      },
    });
  });

  it("sends the caller's context as given when nothing is picked", async () => {
    pick(null);
    await runtimeActions.createCascadeFlow("go");
    expect(last()?.data).not.toHaveProperty("context");
  });

  it("a spawn naming its workspace needs no folder and reads nothing", async () => {
    useSessionStore.setState({ workspace: null });
    pick(selection("a.ts"));
    await runtimeActions.spawnBackgroundAgent("fix it", { workspaceId: "desktop:/elsewhere" });
    expect(last()).toMatchObject({
      type: "background.agent.spawn",
      data: {
        task: "fix it",
        config: {
          workspaceId: "desktop:/elsewhere",
          context: { selectedWorkspaceContext: selection("a.ts") },
        },
      },
    });
    expect(gateway.native.calls.some((call) => call.cmd === "workspace_read_file")).toBe(false);
  });

  it("a spawn takes the picker's model where the caller named none", async () => {
    useProviderStore.setState({
      hydrated: true,
      selectedProvider: "quorvantel",
      selectedModel: "q-1",
    });
    await runtimeActions.spawnBackgroundAgent("fix it", { model: "mine" });
    expect(last()?.data).toMatchObject({
      config: { workspaceId: "desktop:/w/app", provider: "quorvantel", model: "mine" },
    });
  });

  it("in BYOK mode the user's own provider and model win over the caller's", async () => {
    useProviderStore.setState({
      hydrated: true,
      selectedProvider: "openai",
      selectedModel: "gpt-5.5",
    });
    useByokStore.setState({
      usageMode: "BYOK",
      activeProvider: "anthropic",
      configs: {
        anthropic: {
          hasKey: true,
          model: "claude-x",
          baseUrl: "https://proxy.example",
          customHeaders: { "x-team": "blue" },
        },
      },
    });
    await runtimeActions.spawnBackgroundAgent("fix it", { provider: "groq", model: "llama" });
    const byok = {
      enabled: true,
      provider: "anthropic",
      model: "claude-x",
      baseUrl: "https://proxy.example",
      customHeaders: { "x-team": "blue" },
    };
    expect(last()?.data).toMatchObject({
      config: {
        usageMode: "BYOK",
        byok,
        isBYOK: true,
        provider: "anthropic",
        model: "claude-x",
        baseUrl: "https://proxy.example",
        customHeaders: { "x-team": "blue" },
      },
    });
    await runtimeActions.createCascadeFlow("go");
    expect(last()?.data).toMatchObject({
      provider: "anthropic",
      model: "claude-x",
      usageMode: "BYOK",
      byok,
    });
  });
});
