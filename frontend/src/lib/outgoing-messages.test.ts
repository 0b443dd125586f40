// The wire text of every built message: key order and which keys appear are what the gateway
// reads, so each case compares the exact JSON text.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { buildCanonicalAIRouting } from "./ai-routing";
import type { ChatAttachment } from "./chat-attachments";
import {
  buildBackgroundAgentCommand,
  buildBackgroundAgentSpawn,
  buildBatchApprovalDecision,
  buildCascadeCreate,
  buildCascadeRecoverStep,
  buildCascadeRejectStep,
  buildChatStream,
  buildCheckpointCreate,
  buildCheckpointList,
  buildPlanAccept,
  buildPlanGenerate,
  buildPlanReject,
  buildPreflightRequest,
  buildToolApprovalDecision,
  type DesktopSelectedContext,
  type GatewayMessage,
} from "./outgoing-messages";

const NOW = "2026-03-04T05:06:07.089Z";
const IMAGE: ChatAttachment = {
  id: "a1",
  name: "x.png",
  type: "image/png",
  size: 3,
  content: "AAA",
};
const PICK: DesktopSelectedContext = {
  source: "desktop_context_picker",
  files: [{ path: "/w/a.ts", relPath: "a.ts", name: "a.ts" }],
  todos: [],
};
const BYOK = {
  usageMode: "BYOK",
  byok: { enabled: true, provider: "openai", model: "gpt" },
} as const;
const CHAT_ROUTING =
  '"surfaceMode":"chat","executionRoute":"FAST","workflowPhase":"analyze","runtimeExecutionMode":"interactive","planModeActive":false';
const PLAN_ROUTING =
  '"surfaceMode":"plan","executionRoute":"ARCHITECT","workflowPhase":"plan","runtimeExecutionMode":"interactive","planModeActive":true';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(NOW));
  let n = 0;
  vi.spyOn(crypto, "randomUUID").mockImplementation(() => {
    n += 1;
    return `00000000-0000-4000-8000-00000000000${String(n)}` as `${string}-${string}-${string}-${string}-${string}`;
  });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const wire = (message: GatewayMessage) => JSON.stringify(message);

describe("chat turn", () => {
  it.each([
    [
      "bare turn: one fresh id for both, an empty context, routing always",
      { text: "hi", conversationId: "c" },
      `{"type":"ai_chat_stream","data":{"requestId":"00000000-0000-4000-8000-000000000001","message":"hi","text":"hi","conversationId":"c","context":{},"mode":"aiChat",${CHAT_ROUTING},"messageId":"00000000-0000-4000-8000-000000000001","timestamp":"${NOW}"}}`,
    ],
    [
      "only a message id: both carry it; an empty image list stays a list",
      { text: "t", conversationId: "c", messageId: "m", images: [], contextFiles: [] },
      `{"type":"ai_chat_stream","data":{"requestId":"m","message":"t","text":"t","conversationId":"c","images":[],"context":{},"mode":"aiChat",${CHAT_ROUTING},"messageId":"m","timestamp":"${NOW}"}}`,
    ],
    [
      "only a request id: the message id repeats it; BYOK last",
      {
        text: "t",
        conversationId: "c",
        requestId: "r",
        targetSession: "s",
        workspaceId: "desktop:/w",
        workspaceRoot: "/w",
        model: "m1",
        provider: "p1",
        history: [{ role: "user" as const, content: "before" }],
        modeId: "mode-1",
        permissionMode: "ask" as const,
        mode: "plan" as const,
        contextFiles: [{ path: "a.ts", content: "x" }],
        selectedWorkspaceContext: PICK,
        invokedSkills: ["lint"],
        conversationLocale: "tr",
        byokRouting: BYOK,
      },
      `{"type":"ai_chat_stream","data":{"requestId":"r","message":"t","text":"t","conversationId":"c","targetSession":"s","workspaceId":"desktop:/w","workspaceRoot":"/w","model":"m1","provider":"p1","history":[{"role":"user","content":"before"}],"modeId":"mode-1","permissionMode":"ask","context":{"workspaceRoot":"/w","files":[{"path":"a.ts","content":"x"}],"selectedWorkspaceContext":${JSON.stringify(PICK)}},"mode":"plan",${PLAN_ROUTING},"messageId":"r","timestamp":"${NOW}","invokedSkills":["lint"],"conversationLocale":"tr","usageMode":"BYOK","byok":{"enabled":true,"provider":"openai","model":"gpt"}}}`,
    ],
  ])("%s", (_name, input, expected) => {
    expect(wire(buildChatStream(input))).toBe(expected);
  });

  it.each([
    ["agent", "agent", "BUILD", "execute", false],
    ["cascade", "cascade", "BUILD", "execute", false],
    ["plan", "plan", "ARCHITECT", "plan", true],
    ["aiChat", "chat", "FAST", "analyze", false],
  ] as const)("mode %s routes as %s/%s/%s", (mode, surfaceMode, route, phase, planActive) => {
    expect(buildChatStream({ text: "t", conversationId: "c", mode }).data).toMatchObject({
      mode,
      surfaceMode,
      executionRoute: route,
      workflowPhase: phase,
      runtimeExecutionMode: "interactive",
      planModeActive: planActive,
    });
  });

  it.each([
    ["SAAS", { usageMode: "SAAS" as const }],
    ["BYOK without a signal", { usageMode: "BYOK" as const }],
    ["none", null],
  ])("BYOK routing %s adds no key", (_name, byokRouting) => {
    const data = buildChatStream({ text: "t", conversationId: "c", byokRouting }).data;
    expect(Object.keys(data)).not.toContain("usageMode");
    expect(Object.keys(data)).not.toContain("byok");
  });
});

describe("plan and cascade requests", () => {
  it.each<[string, () => GatewayMessage, string]>([
    [
      "plan without workspace, files, pick or images has no context",
      () => buildPlanGenerate({ text: "p", conversationId: "c", images: [] }),
      `{"type":"ai.plan.generate","data":{"prompt":"p","conversationId":"c",${PLAN_ROUTING},"requestId":"00000000-0000-4000-8000-000000000001","messageId":"00000000-0000-4000-8000-000000000001","timestamp":"${NOW}"}}`,
    ],
    [
      "plan with images only: inside the context and beside it",
      () =>
        buildPlanGenerate({
          text: "p",
          conversationId: "c",
          images: [IMAGE],
          requestId: "r",
          permissionMode: "plan",
          conversationLocale: "en",
          byokRouting: BYOK,
        }),
      `{"type":"ai.plan.generate","data":{"prompt":"p","conversationId":"c",${PLAN_ROUTING},"context":{"images":[${JSON.stringify(IMAGE)}]},"images":[${JSON.stringify(IMAGE)}],"requestId":"r","messageId":"r","timestamp":"${NOW}","conversationLocale":"en","permissionMode":"plan","usageMode":"BYOK","byok":{"enabled":true,"provider":"openai","model":"gpt"}}}`,
    ],
    [
      "cascade with images and no context object gets a context of the images",
      () =>
        buildCascadeCreate({
          prompt: "go",
          conversationId: "c",
          targetSession: "",
          images: [IMAGE],
        }),
      `{"type":"cascade.flow.create","data":{"prompt":"go","conversationId":"c","context":{"images":[${JSON.stringify(IMAGE)}]},"images":[${JSON.stringify(IMAGE)}],"surfaceMode":"cascade","executionRoute":"BUILD","workflowPhase":"execute","runtimeExecutionMode":"interactive"}}`,
    ],
    [
      "cascade keeps the caller's context and puts BYOK last",
      () =>
        buildCascadeCreate({
          prompt: "go",
          workspaceRoot: "/w",
          context: { files: [] },
          images: [],
          conversationLocale: "de",
          byokRouting: BYOK,
        }),
      `{"type":"cascade.flow.create","data":{"prompt":"go","workspaceRoot":"/w","context":{"files":[]},"surfaceMode":"cascade","executionRoute":"BUILD","workflowPhase":"execute","runtimeExecutionMode":"interactive","conversationLocale":"de","usageMode":"BYOK","byok":{"enabled":true,"provider":"openai","model":"gpt"}}}`,
    ],
  ])("%s", (_name, build, expected) => {
    expect(wire(build())).toBe(expected);
  });
});

describe("action messages", () => {
  it.each<[string, () => GatewayMessage, string]>([
    [
      "plan accept: own field, routing pair, plan routing",
      () => buildPlanAccept("p1", { conversationId: "c", targetSession: "s" }),
      `{"type":"ai.plan.accept","data":{"planId":"p1","conversationId":"c","targetSession":"s",${PLAN_ROUTING}}}`,
    ],
    [
      "plan reject with an empty reason has no reason",
      () => buildPlanReject("p1", "", { conversationId: "" }),
      `{"type":"ai.plan.reject","data":{"planId":"p1",${PLAN_ROUTING}}}`,
    ],
    [
      "cascade step reject with an empty reason has no reason",
      () => buildCascadeRejectStep("f", "s1", "", { targetSession: "s" }),
      `{"type":"cascade.step.reject","data":{"flowId":"f","stepId":"s1","targetSession":"s"}}`,
    ],
    [
      "cascade step recover",
      () => buildCascadeRecoverStep("f", "s1", "retry"),
      `{"type":"cascade.step.recover","data":{"flowId":"f","stepId":"s1","action":"retry"}}`,
    ],
    [
      "checkpoint list with limit 0 sends it",
      () => buildCheckpointList({ workspaceId: "w", limit: 0 }, { conversationId: "c" }),
      `{"type":"checkpoint.list","data":{"workspaceId":"w","limit":0,"conversationId":"c"}}`,
    ],
    [
      "checkpoint list without a number sends no limit",
      () => buildCheckpointList({ workspaceId: "w", fileUri: "" }),
      `{"type":"checkpoint.list","data":{"workspaceId":"w"}}`,
    ],
    [
      "checkpoint create",
      () => buildCheckpointCreate({ workspaceId: "w", fileUri: "f", content: "x", name: "n" }),
      `{"type":"checkpoint.create","data":{"workspaceId":"w","fileUri":"f","content":"x","name":"n"}}`,
    ],
    [
      "background spawn without a config sends an empty one",
      () => buildBackgroundAgentSpawn("task", undefined, { conversationId: "c" }),
      `{"type":"background.agent.spawn","data":{"task":"task","config":{},"conversationId":"c","surfaceMode":"agent","executionRoute":"BUILD","workflowPhase":"execute","runtimeExecutionMode":"background-agent"}}`,
    ],
    [
      "background status",
      () => buildBackgroundAgentCommand("background.agent.status", "a1", { targetSession: "s" }),
      `{"type":"background.agent.status","data":{"agentId":"a1","targetSession":"s"}}`,
    ],
    [
      "tool approval with an approval session",
      () =>
        buildToolApprovalDecision("run1", "approved", {
          approvalSessionId: "as",
          conversationId: "c",
          targetSession: "s",
        }),
      `{"type":"tool_approval_decision","data":{"toolRunId":"run1","approvalSessionId":"as","decision":"approved","conversationId":"c","targetSession":"s"}}`,
    ],
    [
      "batch decision never names the approval session",
      () =>
        buildBatchApprovalDecision(
          "b1",
          { t1: "approved", t2: "denied" },
          { approvalSessionId: "as", conversationId: "c" },
        ),
      `{"type":"tool.batch.approval.decision","data":{"batchId":"b1","decisions":{"t1":"approved","t2":"denied"},"conversationId":"c"}}`,
    ],
    [
      "preflight without history",
      () => buildPreflightRequest("c", "p"),
      `{"type":"ai.preflight.estimate.request","data":{"conversationId":"c","prompt":"p"}}`,
    ],
  ])("%s", (_name, build, expected) => {
    expect(wire(build())).toBe(expected);
  });
});

describe("canonical routing", () => {
  it.each([
    ["capitals and spaces", { surfaceMode: "  PLAN " }, ["plan", "ARCHITECT", "plan"]],
    [
      "unknown surface with plan flag",
      { surfaceMode: "x", planModeActive: true },
      ["agent", "ARCHITECT", "plan"],
    ],
    ["unknown surface without flag", { surfaceMode: "x" }, ["agent", "BUILD", "execute"]],
    [
      "route beats the plan flag",
      { surfaceMode: "x", planModeActive: true, executionRoute: "fix" },
      ["agent", "FIX", "analyze"],
    ],
    [
      "older route name after the flag",
      { surfaceMode: "cascade", executionMode: "fast" },
      ["cascade", "FAST", "analyze"],
    ],
    [
      "given phase wins",
      { surfaceMode: "chat", workflowPhase: "Verify" },
      ["chat", "FAST", "verify"],
    ],
  ])("%s", (_name, input, [surface, route, phase]) => {
    expect(buildCanonicalAIRouting(input)).toMatchObject({
      surfaceMode: surface,
      executionRoute: route,
      workflowPhase: phase,
    });
  });
});
