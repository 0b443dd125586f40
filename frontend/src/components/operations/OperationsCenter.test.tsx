import { I18nProvider } from "@lingui/react";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { i18n } from "../../i18n/catalog";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../../lib/native/testing";
import { useAgentStore, type AgentEntry, type AgentStatus } from "../../stores/agent-store";
import { useApprovalStore } from "../../stores/approval-store";
import { singleApproval } from "../../lib/approvals/approval-testing";
import { useCapabilityStore } from "../../stores/capability-store";
import { useCheckpointStore } from "../../stores/checkpoint-store";
import { useCommandStore, type CommandRunStart } from "../../stores/command-store";
import { useConnectionStore } from "../../stores/connection-store";
import { todoKey, useContextStore } from "../../stores/context-store";
import { useSessionStore } from "../../stores/session-store";
import { useTodoStore } from "../../stores/todo-store";
import { OperationsCenter } from "./OperationsCenter";

let native: NativeDouble;

const withI18n = ({ children }: { children: ReactNode }) => (
  <I18nProvider i18n={i18n}>{children}</I18nProvider>
);
const renderView = () => render(<OperationsCenter />, { wrapper: withI18n });
const summary = () => screen.getByRole("region", { name: "Operation summary" });

function addAgent(id: string, status: AgentStatus, conversationId = "c1"): void {
  const agent: AgentEntry = {
    id,
    source: "background",
    title: `task ${id}`,
    status,
    progress: 0,
    conversationId,
    targetSession: null,
  };
  useAgentStore.getState().upsert(agent);
}

function startRun(requestId: string, fields: Partial<CommandRunStart> = {}): void {
  useCommandStore
    .getState()
    .start({ requestId, tool: "run_command", command: `sleep 30 # ${requestId}`, ...fields });
}

beforeEach(() => {
  native = installNativeDouble();
  native.handle("ws_send", () => null);
  useSessionStore.setState({ conversationId: "c1", runtimeSessionId: "rs-1", workspace: null });
  useApprovalStore.getState().reset();
  useCommandStore.getState().reset();
  useAgentStore.getState().reset();
  useConnectionStore.getState().reset();
  useCapabilityStore.getState().reset();
  useCheckpointStore.getState().reset();
  useTodoStore.getState().reset();
  useContextStore.getState().clear();
});

afterEach(() => {
  uninstallNativeDouble();
});

describe("operation summary counters", () => {
  it.each([
    ["nothing at work", 0, 0, 0, ["ready", "idle", "idle", "idle"]],
    ["an approval of this conversation", 1, 0, 0, ["wait", "idle", "idle", "idle"]],
    ["two active agents", 0, 2, 0, ["ready", "wait", "idle", "idle"]],
    ["two running commands", 0, 0, 2, ["ready", "idle", "wait", "idle"]],
  ])("%s", (_name, approvals, agents, runs, tones) => {
    for (let at = 0; at < approvals; at += 1) {
      useApprovalStore.getState().upsertPending(singleApproval(`a${at}`, { conversationId: "c1" }));
    }
    // Another conversation's approval is not counted.
    useApprovalStore.getState().upsertPending(singleApproval("x", { conversationId: "c2" }));
    for (let at = 0; at < agents; at += 1)
      addAgent(`g${at}`, at === 0 ? "running" : "approval_required");
    // Finished agents and another conversation's are not counted.
    addAgent("done", "completed");
    addAgent("elsewhere", "running", "c2");
    for (let at = 0; at < runs; at += 1) startRun(`r${at}`);
    startRun("done");
    useCommandStore.getState().finish("done", { status: "completed" });
    renderView();
    const counters = summary().querySelectorAll(".qv-ops-counter");
    expect([...counters].map((counter) => counter.getAttribute("data-tone"))).toEqual(tones);
    expect(
      [...counters].map((counter) => counter.querySelector(".qv-ops-counter__value")?.textContent),
    ).toEqual([String(approvals), String(agents), String(runs), "0"]);
  });

  it("makes a non-zero counter a jump to its section, and a zero one plain text", () => {
    startRun("r1");
    renderView();
    const jump = within(summary()).getByRole("button", { name: /Running commands/ });
    expect(jump.getAttribute("title")).toBe("Jump to running commands");
    expect(within(summary()).queryAllByRole("button")).toHaveLength(1);
    const plain = within(summary()).getByText("Pending approvals").parentElement;
    expect(plain?.getAttribute("title")).toBeNull();
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.id);
    };
    fireEvent.click(jump);
    expect(scrolled).toEqual(["cockpit-commands"]);
  });
});

describe("checkpoints", () => {
  const entry = (id: string, workspaceId: string) => ({
    id,
    workspaceId,
    fileUri: "src/a.ts",
    createdAt: 1,
    createdBy: "me",
  });

  it("the summary counts every checkpoint, the readiness panel those of the open folder", () => {
    useSessionStore.setState({ workspace: { path: "/w", name: "w" } });
    useCapabilityStore.getState().hydrate({ capabilities: [], features: { client: {} } });
    useCheckpointStore.getState().replaceAll([entry("a", "desktop:/w"), entry("b", "desktop:/x")]);
    renderView();
    const jump = within(summary()).getByRole("button", { name: /Checkpoints/ });
    expect(jump.getAttribute("data-tone")).toBe("ready");
    expect(jump.textContent).toBe("2Checkpoints");
    const readiness = screen.getByRole("region", { name: "Surface readiness" });
    expect(within(readiness).getByText("Checkpoints").previousElementSibling?.textContent).toBe(
      "1",
    );
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.id);
    };
    fireEvent.click(jump);
    expect(scrolled).toEqual(["cockpit-checkpoints"]);
    // The list itself waits for the gateway's checkpoint capability.
    expect(document.getElementById("cockpit-checkpoints")?.textContent).toContain(
      "capability 'checkpoint' not enabled for desktop",
    );
  });
});

describe("TODO context", () => {
  const todo = (id: string, riskScore?: number) => ({
    id,
    text: `note ${id}`,
    fileUri: `/w/${id}.ts`,
    relativePath: `${id}.ts`,
    line: 3,
    type: "TODO" as const,
    ...(riskScore === undefined ? {} : { riskScore }),
  });
  const picker = () => screen.getByRole("region", { name: "Context picker" });
  const shownPaths = () =>
    [...picker().querySelectorAll(".qv-ops-pick--todo .qv-ops-pick__path")].map(
      (node) => node.textContent,
    );

  it("offers the five riskiest; equal scores keep the store's order", () => {
    const items = ["a", "b", "c", "d", "e", "f", "g"].map((id) => todo(id, 40));
    useTodoStore.getState().replaceAll("desktop:/w", items, null);
    renderView();
    expect(shownPaths()).toEqual(["a.ts:3", "b.ts:3", "c.ts:3", "d.ts:3", "e.ts:3"]);
    act(() =>
      useTodoStore
        .getState()
        .replaceAll("desktop:/w", [...items, todo("risky", 90), todo("none")], null),
    );
    expect(shownPaths()).toEqual(["risky.ts:3", "a.ts:3", "b.ts:3", "c.ts:3", "d.ts:3"]);
  });

  it("picks and unpicks a note by its path, line and type", () => {
    useTodoStore.getState().replaceAll("desktop:/w", [todo("a", 10)], null);
    renderView();
    const row = within(picker()).getByRole("button", { name: /a\.ts:3/ });
    fireEvent.click(row);
    expect(useContextStore.getState().selectedTodos.map(todoKey)).toEqual(["a.ts:3:TODO"]);
    expect(row.getAttribute("aria-pressed")).toBe("true");
    expect(within(picker()).getByText("1 selected")).toBeTruthy();
    fireEvent.click(row);
    expect(useContextStore.getState().selectedTodos).toEqual([]);
  });

  it("says how to fill it while no scan has run", () => {
    renderView();
    expect(within(picker()).getByText("No TODO context")).toBeTruthy();
    expect(
      within(picker()).getByText("Run a TODO scan to make high-signal work items selectable here."),
    ).toBeTruthy();
  });
});

describe("command lifecycle", () => {
  it("cancels every running command at once and waits for all answers", async () => {
    const answers: ((value: unknown) => void)[] = [];
    native.handle("cancel_tool", () => new Promise((resolve) => answers.push(resolve)));
    startRun("r1");
    startRun("r2");
    renderView();
    const cancelAll = screen.getByRole("button", { name: "Cancel all (2)" });
    fireEvent.click(cancelAll);
    await act(() => Promise.resolve());
    expect(
      native.calls.filter((call) => call.cmd === "cancel_tool").map((call) => call.args),
    ).toEqual([{ requestId: "r2" }, { requestId: "r1" }]);
    const busy = screen.getByRole("button", { name: "Cancelling…" });
    expect(busy).toHaveProperty("disabled", true);
    fireEvent.click(busy);
    await act(async () => {
      answers[0]?.({ success: true });
      answers[1]?.({ success: false, error: "no such run" });
      await Promise.resolve();
    });
    expect(native.calls.filter((call) => call.cmd === "cancel_tool")).toHaveLength(2);
    await screen.findByRole("button", { name: "Cancel all (2)" });
  });

  it("shows the five newest runs with where they ran and their output tail", () => {
    for (let at = 0; at < 7; at += 1)
      startRun(`r${at}`, { cwd: at === 6 ? "app" : undefined, timeoutMs: 500 });
    useCommandStore.getState().appendOutput("r6", "stdout", "z".repeat(2001));
    useCommandStore
      .getState()
      .finish("r5", { status: "timed_out", error: "timed out after 500ms" });
    renderView();
    const rows = document.querySelectorAll(".qv-ops-command");
    expect([...rows].map((row) => row.getAttribute("data-request-id"))).toEqual([
      "r6",
      "r5",
      "r4",
      "r3",
      "r2",
    ]);
    expect(rows[0]?.textContent).toContain("cwd: app · timeout 500ms");
    expect(rows[0]?.querySelector("pre")?.textContent).toBe(`... ${"z".repeat(2000)}`);
    expect(rows[1]?.textContent).toContain("timed out");
    expect(within(rows[1] as HTMLElement).queryByRole("button", { name: "Cancel" })).toBeNull();
    expect(rows[1]?.getAttribute("data-tone")).toBe("error");
  });
});

describe("runtime header", () => {
  it("shows the connection's error until it is dismissed", () => {
    useConnectionStore.getState().setError("Gateway rejected the session");
    renderView();
    expect(screen.getByRole("alert").textContent).toContain("Gateway rejected the session");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(useConnectionStore.getState().lastError).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("reads pending without a runtime session even when connected and ready", () => {
    useConnectionStore.setState({ status: "connected", runtimeState: "ready" });
    useSessionStore.setState({ runtimeSessionId: null });
    renderView();
    const pill = screen.getByTitle(/^Waiting on gateway handshake/);
    expect(pill.textContent).toBe("Runtime pending");
    expect(pill.getAttribute("data-tone")).toBe("wait");
  });
});
