import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { uninstallNativeDouble } from "../lib/native/testing";
import { useConnectionStore } from "../stores/connection-store";
import { useCustomModesStore } from "../stores/custom-modes-store";
import { useSessionStore } from "../stores/session-store";
import { useTurboStore } from "../stores/turbo-store";
import { pageAtomStore } from "../atoms/atom-store";
import { accountNoticeFor } from "./account-notices";
import { dispatchWsEvent } from "./dispatch";
import { readAgentWorklog, registerAgentWorklogSink } from "./agent-worklog";
import { registerSystemNoticeSink, type SystemNotice } from "./system-notices";
import { deliver, startGatewayHarness } from "./test-support";
import { operationSummary } from "./turbo-messages";

let notices: SystemNotice[];
let undoSink: () => void;

beforeEach(() => {
  startGatewayHarness();
  useTurboStore.getState().reset();
  useCustomModesStore.getState().reset();
  notices = [];
  undoSink = registerSystemNoticeSink((notice) => notices.push(notice));
});

afterEach(() => {
  undoSink();
  uninstallNativeDouble();
});

describe("account notices", () => {
  it.each([
    ["balance_error", { message: "Card declined" }, "error", "Card declined", true],
    ["balance_error", { error: "No funds" }, "error", "No funds", true],
    [
      "balance_error",
      {},
      "error",
      "Billing check failed. Please review your plan or balance.",
      true,
    ],
    ["balance_warning", { message: "Top up soon" }, "info", "Top up soon", false],
    ["balance_warning", {}, "info", "Your Quorvantel balance is running low.", false],
    [
      "quota.exhausted",
      { reason: "Out of requests." },
      "error",
      "Out of requests. Upgrade your plan or buy a request pack to continue.",
      true,
    ],
    [
      "quota.exhausted",
      {},
      "error",
      "No fast requests remaining. Upgrade your plan or buy a request pack to continue.",
      true,
    ],
    [
      "cost.warning",
      { usedCents: 850, capCents: 1000, percentage: 85.4 },
      "info",
      "Daily AI cost cap warning: $8.50 of $10.00 used (85%).",
      false,
    ],
    [
      "cost.warning",
      { usedCents: 1234, capCents: 1500 },
      "info",
      "Daily AI cost cap warning: $12.34 of $15.00 used (82%).",
      false,
    ],
    [
      "cost.warning",
      { usedCents: 450, capCents: 600 },
      "info",
      "Daily AI cost cap warning: $4.50 of $6.00 used (75%).",
      false,
    ],
    [
      "cost.warning",
      { usedCents: 5, capCents: 0 },
      "info",
      "Daily AI cost cap warning: $0.05 of $0.00 used (80%).",
      false,
    ],
    [
      "cost.warning",
      { usedCents: 500 },
      "info",
      "Daily AI cost cap warning: you are near today's usage cap.",
      false,
    ],
    [
      "queue.position",
      { position: 3, estimatedWaitSeconds: 40 },
      "info",
      "Your request is in the slow queue (position 3, ~40s wait).",
      false,
    ],
    [
      "queue.position",
      { position: 2 },
      "info",
      "Your request is in the slow queue (position 2).",
      false,
    ],
  ])("%s %j shows %s %j", (type, record, variant, text, setsError) => {
    expect(accountNoticeFor(type, record)).toEqual({ variant, text, setsError });
    deliver({ type, data: record });
    expect(notices).toEqual([{ variant, text }]);
    expect(useConnectionStore.getState().lastError).toBe(setsError ? text : null);
  });

  it.each([
    ["queue.position", { position: 3, estimatedWaitSeconds: 0 }],
    ["queue.position", { position: 0, estimatedWaitSeconds: 5 }],
    ["queue.position", { estimatedWaitSeconds: 5 }],
    ["balance_info", { message: "x" }],
    ["quota.status", {}],
    ["queue.processing", {}],
    ["debug.error", { message: "x" }],
  ])("%s %j shows nothing", (type, record) => {
    deliver({ type, data: record });
    expect(notices).toEqual([]);
    expect(useConnectionStore.getState().lastError).toBeNull();
  });
});

describe("agent errors", () => {
  it.each([
    [{ error: "tool crashed", message: "m" }, "tool crashed"],
    [{ message: "m" }, "m"],
    [{ error: 5 }, "agent error"],
  ])("agent_error %j reads %j", (record, text) => {
    deliver({ type: "agent_error", data: record });
    expect(useConnectionStore.getState().lastError).toBe(text);
    expect(notices).toEqual([{ variant: "error", text }]);
  });
});

describe("turbo mode", () => {
  it.each([
    ["a text", "rm -rf build", "rm -rf build"],
    [
      "tool and path",
      { toolName: "delete_file", path: "a.txt", command: "x" },
      "delete_file a.txt",
    ],
    ["tool and file", { tool: "update_file", file: "b.txt" }, "update_file b.txt"],
    ["tool and command", { tool: "run_command", command: "ls" }, "run_command ls"],
    ["the path alone", { path: "c.txt" }, "c.txt"],
    ["the command alone", { command: "ls" }, "ls"],
    ["an empty object", {}, null],
    ["a list", ["a"], null],
    ["an empty text", "", null],
  ])("summarises %s", (_name, operation, summary) => {
    expect(operationSummary(operation)).toBe(summary);
  });

  it.each([
    [
      "turbo_mode.auto_approved",
      { operation: { tool: "t", path: "p" } },
      "Turbo auto-approved: t p",
    ],
    ["turbo_mode.auto_approved", {}, "Turbo auto-approved an operation."],
    ["turbo_mode.blocked", { reason: "Too risky", operation: "x" }, "Turbo blocked: Too risky"],
    ["turbo_mode.blocked", { operation: { command: "rm" } }, "Turbo blocked: rm"],
    ["turbo_mode.blocked", {}, "Turbo blocked an unsafe operation."],
  ])("%s %j notes %j", (type, record, text) => {
    deliver({ type, data: record });
    expect(notices).toEqual([{ variant: "info", text }]);
  });

  it("notes when the gateway approved or blocked on its own, and what", () => {
    deliver({ type: "turbo_mode.auto_approved", data: { operation: ["a"] } });
    deliver({
      type: "turbo_mode.blocked",
      data: { reason: "", operation: { toolName: "t", command: "rm" } },
    });
    const { lastAutoApproved, lastBlocked } = useTurboStore.getState();
    expect(lastAutoApproved).toEqual({ at: expect.any(Number) as number });
    expect(lastBlocked).toEqual({ at: expect.any(Number) as number, summary: "t rm" });
    expect(notices.map((notice) => notice.text)).toEqual([
      "Turbo auto-approved an operation.",
      "Turbo blocked: t rm",
    ]);
  });

  it.each([
    ["the flag given", { enabled: false, config: { enabled: true } }, true, false],
    ["the configuration's own flag without one", { config: { enabled: true } }, false, true],
    ["the previous flag with neither", { config: { safeCommandsOnly: true } }, true, true],
    [
      "the previous flag when the flag is no boolean",
      { enabled: "true", config: null },
      false,
      false,
    ],
  ])("a configuration update follows %s", (_name, data, before, after) => {
    useTurboStore.setState({ enabled: before });
    deliver({ type: "turbo_mode.config_updated", data });
    expect(useTurboStore.getState()).toMatchObject({ hydrated: true, enabled: after });
  });

  it("follows the status and configuration and clears on a disconnect", () => {
    expect(useTurboStore.getState().hydrated).toBe(false);
    deliver({ type: "turbo_mode.status", data: { enabled: true, config: { maxOps: 3 } } });
    expect(useTurboStore.getState()).toMatchObject({ enabled: true, config: { maxOps: 3 } });
    deliver({ type: "turbo_mode.config_updated", data: { config: [1], enabled: "yes" } });
    expect(useTurboStore.getState()).toMatchObject({ enabled: true, config: null });
    deliver({ type: "turbo_mode.status", data: { enabled: "true" } });
    expect(useTurboStore.getState().enabled).toBe(false);
    deliver({ type: "turbo_mode.status", data: { enabled: true } });
    dispatchWsEvent({ kind: "status", status: "disconnected" }, pageAtomStore);
    expect(useTurboStore.getState()).toMatchObject({ hydrated: false, enabled: false });
  });

  it.each([
    [{ error: "top" }, { error: "inner" }, "top"],
    [{}, { error: "inner" }, "inner"],
    [{ error: "" }, {}, "Turbo mode request failed."],
  ])("turbo_mode_error %j / %j reads %j", (top, record, text) => {
    deliver({ type: "turbo_mode_error", ...top, data: record });
    expect(useConnectionStore.getState().lastError).toBe(text);
    expect(notices).toEqual([{ variant: "error", text }]);
  });
});

describe("custom modes", () => {
  const mode = (id: string, extra: Record<string, unknown> = {}) => ({
    id,
    name: `n${id}`,
    icon: "i",
    ...extra,
  });

  it("lists, changes and removes the valid modes by subtype", () => {
    const reply = (data: Record<string, unknown>) =>
      deliver({ type: "custom_modes_response", data });
    reply({
      type: "mode_list",
      modes: [mode("a", { allowedTools: ["x", 3] }), { id: "b" }, mode("c")],
    });
    expect(useCustomModesStore.getState().modes.map((m) => m.id)).toEqual(["a", "c"]);
    expect(useCustomModesStore.getState().modes[0]).toMatchObject({
      allowedTools: ["x"],
      description: "",
      isBuiltIn: false,
    });
    useCustomModesStore.getState().setSwitching(true);
    reply({ type: "mode_updated", mode: mode("c", { name: "renamed" }) });
    reply({ type: "mode_deleted", modeId: "a" });
    reply({ type: "mode_switched", mode: mode("c") });
    reply({ mode: mode("z") });
    const state = useCustomModesStore.getState();
    // The switch reply's record replaces the stored one.
    expect(state.modes.map((m) => [m.id, m.name])).toEqual([["c", "nc"]]);
    expect(state.activeModeId).toBe("c");
    expect(state.switching).toBe(false);
  });

  it("keeps a valid generated draft with its usage and refuses an invalid one", () => {
    deliver({
      type: "mode.generated",
      data: {
        draft: {
          name: "Reviewer",
          icon: "r",
          systemPrompt: "Review",
          config: { allowedTools: ["read_file"] },
        },
        tokensUsed: { input: 10, output: 20 },
      },
    });
    expect(useCustomModesStore.getState().generatedDraft).toMatchObject({
      name: "Reviewer",
      allowedTools: ["read_file"],
    });
    expect(useCustomModesStore.getState().generatedUsage).toEqual({
      inputTokens: 10,
      outputTokens: 20,
      costCents: 0,
    });
    useCustomModesStore.getState().setGenerating(true);
    deliver({ type: "mode.generated", data: { draft: { name: "x", icon: "y" } } });
    expect(useCustomModesStore.getState()).toMatchObject({
      generating: false,
      error: "Generated mode payload was invalid.",
    });
  });

  it("mode_error stops every pending action and shows the error", () => {
    useCustomModesStore.setState({ loading: true, switching: true, generating: true });
    deliver({ type: "mode_error", data: {} });
    expect(useCustomModesStore.getState()).toMatchObject({
      loading: false,
      switching: false,
      generating: false,
      error: "Custom mode request failed.",
    });
    expect(notices).toEqual([{ variant: "error", text: "Custom mode request failed." }]);
  });
});

describe("agent work log", () => {
  it.each([
    [
      { title: "no id", durationMs: Number.POSITIVE_INFINITY },
      { stage: "action", status: "running", title: "no id", origin: "desktop" },
    ],
    [
      {
        id: "w1",
        stage: "plan",
        status: "done",
        title: "",
        sideEffect: "delete",
        approvalState: "maybe",
      },
      { id: "w1", stage: "action", status: "running", title: "Working", origin: "desktop" },
    ],
    [
      {
        id: "w2",
        stage: "verification",
        status: "failed",
        title: "Tests",
        summary: "2 failed",
        toolName: "run_command",
        failureReason: "",
        sideEffect: "execute",
        files: ["a", "", 3, ...Array.from({ length: 12 }, (_, i) => `f${i}`)],
        evidence: [],
        approvalState: "approved",
        durationMs: 1200,
        retrySafe: false,
      },
      {
        id: "w2",
        stage: "verification",
        status: "failed",
        title: "Tests",
        summary: "2 failed",
        toolName: "run_command",
        sideEffect: "execute",
        files: ["a", "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"],
        approvalState: "approved",
        durationMs: 1200,
        retrySafe: false,
        origin: "desktop",
      },
    ],
  ])("reads %j as %j", (record, entry) => {
    expect(readAgentWorklog(record)).toEqual(entry);
  });

  it("hands entries of the shown conversation to the timeline", () => {
    const entries: unknown[] = [];
    const undo = registerAgentWorklogSink((entry) => entries.push(entry.id));
    useSessionStore.setState({ conversationId: "c-1" });
    deliver({ type: "agent.worklog", data: { id: "w1", conversationId: "c-1" } });
    deliver({ type: "agent.worklog", data: { id: "w2", conversationId: "other" } });
    undo();
    expect(entries).toEqual(["w1"]);
  });
});
