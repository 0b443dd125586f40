import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { GatewayMessage } from "../../lib/outgoing-messages";
import { useCustomModesStore } from "../../stores/custom-modes-store";
import { useSessionStore } from "../../stores/session-store";
import type { DesktopUiMode } from "../../types/session";
import {
  effectiveModel,
  fallbackMode,
  MODE_OPTIONS,
  modeGates,
  modeSwitchPreflight,
  optionState,
  type ModeGateInput,
} from "./mode-rules";
import { setChatModeDirectly, switchChatMode, type SwitchDeps } from "./mode-switch";

const READY: ModeGateInput = {
  runtimeSessionId: "rs-1",
  workspacePath: "/w",
  model: "claude-sonnet-4-6",
  selectedProvider: "anthropic",
  capabilitiesHydrated: true,
  clientFeatures: { plan_mode: true, cascade: true },
};

/** Each option as "label:disabled:tooltip". */
function describeOptions(input: ModeGateInput): string[] {
  const gates = modeGates(input);
  return MODE_OPTIONS.map((option) => {
    const state = optionState(option, input, gates);
    return `${option.label}:${state.disabled ? "off" : "on"}:${state.tooltip}`;
  });
}

const SONAR_REFUSAL =
  'Agent mode is disabled for "sonar" (perplexity) because the model does not support native tool calling. Switch to a model that does, or use chat mode.';

describe("mode options", () => {
  it.each<[string, Partial<ModeGateInput>, string[]]>([
    [
      "everything ready",
      {},
      [
        "Chat:on:Quick answers, no tools",
        "Agent:on:Discuss first; runs tools only for clear tasks",
        "Plan:on:Design before doing",
        "Cascade:on:Multi-step flow with approval gates",
      ],
    ],
    [
      "no folder",
      { workspacePath: null },
      [
        "Chat:on:Quick answers, no tools",
        "Agent:off:Agent mode requires an open folder and an active desktop runtime.",
        "Plan:on:Design before doing",
        "Cascade:off:Cascade mode requires an open folder and an active desktop runtime.",
      ],
    ],
    [
      "before the capabilities arrive",
      { capabilitiesHydrated: false, clientFeatures: {} },
      [
        "Chat:on:Quick answers, no tools",
        "Agent:on:Discuss first; runs tools only for clear tasks",
        "Plan:on:Design before doing",
        "Cascade:on:Multi-step flow with approval gates",
      ],
    ],
    [
      "after them, without plan_mode and cascade not exactly true",
      { clientFeatures: { cascade: "yes" as unknown as boolean } },
      [
        "Chat:on:Quick answers, no tools",
        "Agent:on:Discuss first; runs tools only for clear tasks",
        "Plan:off:Plan mode is not enabled for this desktop workspace.",
        "Cascade:off:Cascade mode is not enabled for this desktop workspace.",
      ],
    ],
    [
      "a model without tool calling, also without a folder",
      { model: "sonar", selectedProvider: "perplexity", runtimeSessionId: null },
      [
        "Chat:on:Quick answers, no tools",
        `Agent:off:${SONAR_REFUSAL}`,
        "Plan:on:Design before doing",
        `Cascade:off:${SONAR_REFUSAL}`,
      ],
    ],
  ])("%s", (_case, change, expected) => {
    expect(describeOptions({ ...READY, ...change })).toEqual(expected);
  });

  it("takes the BYOK model over a managed selection, and the selection otherwise", () => {
    const byok = {
      usageMode: "BYOK" as const,
      activeProvider: "perplexity" as const,
      configs: { perplexity: { model: " sonar " } },
    };
    expect(effectiveModel(byok, "claude-sonnet-4-6")).toBe("sonar");
    expect(effectiveModel({ ...byok, usageMode: "SAAS" }, "claude-sonnet-4-6")).toBe(
      "claude-sonnet-4-6",
    );
    expect(effectiveModel({ ...byok, configs: { perplexity: { model: "  " } } }, "m")).toBe("m");
    const input = { ...READY, model: effectiveModel(byok, "claude-sonnet-4-6") };
    const agent = MODE_OPTIONS.find((option) => option.value === "agent");
    if (agent === undefined) throw new Error("no Agent option");
    expect(optionState(agent, input, modeGates(input)).disabled).toBe(true);
  });
});

describe("falling back to Chat", () => {
  it.each<[DesktopUiMode, Partial<ModeGateInput>, DesktopUiMode | null]>([
    ["agent", { workspacePath: null }, "aiChat"],
    ["cascade", { runtimeSessionId: null }, "aiChat"],
    ["agent", { model: "sonar" }, "aiChat"],
    ["plan", { workspacePath: null, model: "sonar" }, null],
    ["plan", { capabilitiesHydrated: false, clientFeatures: {} }, null],
    ["plan", { clientFeatures: { cascade: true } }, "aiChat"],
    ["cascade", { clientFeatures: { plan_mode: true } }, "aiChat"],
    ["agent", {}, null],
    ["aiChat", { workspacePath: null, clientFeatures: {} }, null],
  ])("%s with %j gives %j", (mode, change, expected) => {
    const input = { ...READY, ...change };
    expect(fallbackMode(mode, input, modeGates(input))).toBe(expected);
  });

  it.each([
    ["plan", "plan", "aiChat", "auto_run"],
    ["plan", "plan", "agent", "auto_run"],
    ["plan", "ask", "aiChat", "ask"],
    ["aiChat", "auto_run", "plan", "auto_run"],
  ] as const)(
    "directly from %s with permission %s to %s leaves permission %s",
    (from, permission, to, after) => {
      useSessionStore.setState({ currentMode: from, permissionMode: permission });
      setChatModeDirectly(to);
      expect(useSessionStore.getState()).toMatchObject({ currentMode: to, permissionMode: after });
    },
  );
});

describe("switching modes", () => {
  let sent: GatewayMessage[];
  let questions: string[];
  const deps = (answer: boolean, failing: string[] = []): SwitchDeps => ({
    confirm: (question) => {
      questions.push(question);
      return answer;
    },
    send: (message) => {
      sent.push(message);
      return failing.includes(message.type)
        ? Promise.reject(new Error("ws not connected"))
        : Promise.resolve();
    },
    now: () => new Date("2026-12-17T10:00:00.000Z"),
  });

  beforeEach(() => {
    sent = [];
    questions = [];
    useSessionStore.getState().reset();
    useCustomModesStore.getState().reset();
    useSessionStore.setState({ conversationId: "c1", currentMode: "plan", permissionMode: "plan" });
  });
  afterEach(() => useSessionStore.getState().reset());

  it.each([
    [true, null, { kind: "discard-plan" }],
    [true, "f1", { kind: "discard-plan" }],
    [false, "f1", { kind: "cancel-cascade", flowId: "f1" }],
    [false, null, { kind: "clear" }],
  ])("preflight of plan %j and flow %j is %j", (plan, flow, expected) => {
    expect(modeSwitchPreflight(plan, flow)).toEqual(expected);
  });

  it("refusing the discard sends nothing and changes nothing", async () => {
    useSessionStore.setState({ pendingPlan: true });
    expect(await switchChatMode("aiChat", deps(false))).toBe("declined");
    expect(questions).toEqual([
      "A plan is waiting for approval. Switching mode will discard it. Continue?",
    ]);
    expect(sent).toEqual([]);
    expect(useSessionStore.getState()).toMatchObject({
      pendingPlan: true,
      currentMode: "plan",
      permissionMode: "plan",
    });
  });

  it("a confirmed discard sends ai.plan.discarded, then mode.switch, and leaves plan", async () => {
    useSessionStore.setState({ pendingPlan: true });
    useCustomModesStore.setState({ activeModeId: "m1" });
    expect(await switchChatMode("aiChat", deps(true))).toBe("switched");
    expect(sent).toEqual([
      { type: "ai.plan.discarded", data: { conversationId: "c1" } },
      {
        type: "mode.switch",
        data: {
          conversationId: "c1",
          fromSurfaceMode: "plan",
          toSurfaceMode: "aiChat",
          fromModeId: "m1",
          toModeId: "m1",
          discardedPlan: true,
          cancelledCascadeFlowId: null,
          timestamp: "2026-12-17T10:00:00.000Z",
        },
      },
    ]);
    expect(useSessionStore.getState()).toMatchObject({
      pendingPlan: false,
      currentMode: "aiChat",
      permissionMode: "auto_run",
    });
  });

  it("a confirmed cancel sends cascade.flow.cancel with the flow id", async () => {
    useSessionStore.setState({ currentMode: "cascade", permissionMode: "ask" });
    useSessionStore.setState({ activeCascadeFlowId: "f1" });
    await switchChatMode("plan", deps(true));
    expect(sent.map((m) => [m.type, m.data])).toEqual([
      ["cascade.flow.cancel", { flowId: "f1", conversationId: "c1" }],
      [
        "mode.switch",
        expect.objectContaining({ cancelledCascadeFlowId: "f1", discardedPlan: false }),
      ],
    ]);
    expect(useSessionStore.getState()).toMatchObject({
      activeCascadeFlowId: null,
      currentMode: "plan",
      permissionMode: "plan",
    });
  });

  it("a failed hand-over of the discard stops the switch where it was", async () => {
    useSessionStore.setState({ pendingPlan: true });
    expect(await switchChatMode("agent", deps(true, ["ai.plan.discarded"]))).toBe("failed");
    expect(useSessionStore.getState()).toMatchObject({ pendingPlan: true, currentMode: "plan" });
  });

  it("a failed mode.switch still switches", async () => {
    useSessionStore.setState({ currentMode: "aiChat", permissionMode: "ask" });
    expect(await switchChatMode("agent", deps(true, ["mode.switch"]))).toBe("switched");
    expect(useSessionStore.getState()).toMatchObject({
      currentMode: "agent",
      permissionMode: "ask",
    });
  });

  it("without a conversation sends nothing but still switches", async () => {
    useSessionStore.setState({ conversationId: null, pendingPlan: true });
    expect(await switchChatMode("aiChat", deps(true))).toBe("switched");
    expect(sent).toEqual([]);
    expect(useSessionStore.getState()).toMatchObject({ pendingPlan: false, currentMode: "aiChat" });
  });

  it("picking the current mode does nothing", async () => {
    useSessionStore.setState({ pendingPlan: true });
    expect(await switchChatMode("plan", deps(true))).toBe("unchanged");
    expect(questions).toEqual([]);
  });
});
