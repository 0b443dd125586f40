import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { RUNTIME_NOT_READY } from "../../gateway/chat/send-turn";
import {
  installNativeDouble,
  sentFrames,
  uninstallNativeDouble,
  type NativeDouble,
} from "../../lib/native/testing";
import { useAgentStore, type AgentEntry } from "../../stores/agent-store";
import { useCapabilityStore } from "../../stores/capability-store";
import { useSessionStore } from "../../stores/session-store";
import { AgentPanel } from "./AgentPanel";
import { ARTIFACT_OPEN_FAILED } from "./AgentRow";

let native: NativeDouble;

const sent = () => sentFrames(native);
const opened = () => native.calls.filter((call) => call.cmd === "plugin:opener|open_url");
const button = (name: string | RegExp) => screen.getByRole("button", { name });
const lane = (name: string) => screen.getByRole("region", { name });

function agent(id: string, fields: Partial<AgentEntry> = {}): AgentEntry {
  return {
    id,
    source: "background",
    title: `Task ${id}`,
    status: "running",
    progress: 0.25,
    conversationId: "c1",
    targetSession: "rs-1",
    ...fields,
  };
}

function seed(...agents: AgentEntry[]): void {
  act(() => {
    for (const entry of agents) useAgentStore.getState().upsert(entry);
  });
}

/** Lets the awaited send settle and the view take its outcome. */
const settle = () => act(() => Promise.resolve());

beforeEach(() => {
  native = installNativeDouble();
  native.handle("ws_send", () => null);
  native.handle("plugin:opener|open_url", () => null);
  useCapabilityStore
    .getState()
    .hydrate({ capabilities: [], features: { client: { cloud_agent: true } } });
  useSessionStore.setState({
    conversationId: "c1",
    runtimeSessionId: "rs-1",
    workspace: { path: "/w", name: "w" },
  });
  useAgentStore.getState().reset();
});
afterEach(() => {
  uninstallNativeDouble();
  useCapabilityStore.getState().reset();
  useSessionStore.getState().reset();
});

describe("agent panel", () => {
  it("without the capability shows why, and asks for nothing", () => {
    useCapabilityStore.getState().reset();
    render(<AgentPanel />);
    const card = screen.getByRole("status");
    expect(card.textContent).toContain("Background agents");
    expect(card.textContent).toContain("explicitly selected workspace runtime");
    expect(card.textContent).toContain("waiting for handshake");
    expect(sent()).toEqual([]);
  });

  it("asks for the list on mount; spawns from the trimmed task and empties the text", async () => {
    render(<AgentPanel />);
    await settle();
    expect(sent().map((message) => message.type)).toEqual(["background.agent.list"]);
    expect(screen.getByText(/No background agents for this session/)).toBeTruthy();
    const area = screen.getByPlaceholderText("Describe the long-running task");
    expect(button("Spawn agent").hasAttribute("disabled")).toBe(true);
    fireEvent.change(area, { target: { value: "  Fix the flaky test  " } });
    fireEvent.click(button("Spawn agent"));
    await settle();
    await settle();
    expect(sent().at(-1)).toMatchObject({
      type: "background.agent.spawn",
      data: { task: "Fix the flaky test" },
    });
    expect((area as HTMLTextAreaElement).value).toBe("");
  });

  it("spawning needs an open workspace", () => {
    useSessionStore.setState({ workspace: null });
    render(<AgentPanel />);
    expect(
      screen.getByPlaceholderText("Describe the long-running task").hasAttribute("disabled"),
    ).toBe(true);
  });

  it("lanes, tiles and counts leave out other runtimes and daily-limit failures, with the notice", () => {
    seed(
      agent("run"),
      agent("wait", { status: "approval_required" }),
      agent("other", { targetSession: "rs-2" }),
      agent("limit", { status: "failed", errorMessage: "Daily cloud agent limit reached" }),
      agent("done", { status: "completed" }),
    );
    render(<AgentPanel />);
    expect(screen.getByText("2 active · 3 visible")).toBeTruthy();
    expect(screen.getByText(/hit the daily limit/)).toBeTruthy();
    expect(screen.queryByText("Task other")).toBeNull();
    expect(screen.queryByText("Task limit")).toBeNull();
    expect(within(lane("Active")).getByText("Task run")).toBeTruthy();
    expect(within(lane("Needs approval")).getByText("Task wait")).toBeTruthy();
    expect(within(lane("Completed")).getByText("Task done")).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Failed" })).toBeNull();
  });

  it("only daily-limit failures: no empty box, just the notice", () => {
    seed(agent("limit", { status: "failed", detail: "daily background agent limit reached" }));
    render(<AgentPanel />);
    expect(screen.queryByText(/No background agents for this session/)).toBeNull();
    expect(screen.getByText(/hit the daily limit/)).toBeTruthy();
    expect(screen.getByText("No work unit selected.")).toBeTruthy();
  });

  it("the detail follows the eye button, and falls back to the first agent when its agent leaves", () => {
    const timeline = Array.from({ length: 9 }, (_, index) => ({
      id: `t${String(index)}`,
      type: "work_unit.status",
      title: `Event ${String(index)}`,
    }));
    seed(
      agent("a"),
      agent("b", { timeline, branchName: "agent/b", executionMode: "cloud_sandbox" }),
    );
    render(<AgentPanel />);
    const detail = () => screen.getByRole("complementary", { name: "Work detail" });
    expect(within(detail()).getByText("Selected: Task a")).toBeTruthy();
    fireEvent.click(button("Open Task b"));
    expect(within(detail()).getByText("Selected: Task b")).toBeTruthy();
    expect(within(detail()).getByText("Cloud sandbox")).toBeTruthy();
    expect(within(detail()).getAllByText(/^Event /)).toHaveLength(8);
    const rowB = screen.getByRole("article", { name: "Task b" });
    expect(within(rowB).getAllByText(/^Event /)).toHaveLength(6);
    act(() => useAgentStore.getState().remove("b"));
    expect(within(detail()).getByText("Selected: Task a")).toBeTruthy();
  });

  it("a pending tool approval is approved as a tool; the decision stays locked until the agent moves", async () => {
    seed(
      agent("a", {
        status: "approval_required",
        pendingApproval: { id: "tool-7", summary: "Run tests" },
      }),
    );
    render(<AgentPanel />);
    expect(screen.getByText("Waiting for approval: Run tests")).toBeTruthy();
    fireEvent.click(button("Approve tool"));
    await settle();
    expect(sent().at(-1)).toMatchObject({
      type: "background.agent.approve.tool",
      data: { agentId: "a", toolCallId: "tool-7", decision: "approve" },
    });
    expect(button("Approve tool").hasAttribute("disabled")).toBe(true);
    expect(button("Reject tool").hasAttribute("disabled")).toBe(true);
    act(() =>
      useAgentStore.getState().upsert({
        ...agent("a"),
        status: "approval_required",
        pendingApproval: { id: "tool-8", summary: "Next" },
      }),
    );
    expect(button("Approve tool").hasAttribute("disabled")).toBe(false);
  });

  it("an action without a runtime session shows the runtime's text on the row", async () => {
    seed(agent("a", { targetSession: null }));
    render(<AgentPanel />);
    act(() => useSessionStore.setState({ runtimeSessionId: null }));
    fireEvent.click(button("Pause"));
    await settle();
    expect(
      within(screen.getByRole("article", { name: "Task a" })).getByRole("alert").textContent,
    ).toBe(RUNTIME_NOT_READY);
    expect(sent().some((message) => message.type === "background.agent.pause")).toBe(false);
  });

  it("cloud agents have no actions; failed background agents neither", () => {
    seed(agent("c", { source: "cloud" }), agent("f", { status: "failed" }));
    render(<AgentPanel />);
    expect(
      within(screen.getByRole("article", { name: "Task c" })).queryAllByRole("button"),
    ).toHaveLength(1);
    expect(
      within(screen.getByRole("article", { name: "Task f" })).queryAllByRole("button"),
    ).toHaveLength(1);
  });

  it.each([
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["https://example.test/diff", true],
  ])("artifact link %s opens: %s", async (uri, opens) => {
    seed(agent("a", { artifacts: [{ id: "x", name: "change.diff", uri }], artifactsCount: 1 }));
    render(<AgentPanel />);
    fireEvent.click(button("change.diff"));
    await settle();
    await settle();
    expect(opened().map((call) => call.args.url)).toEqual(opens ? [uri] : []);
    const alert = within(screen.getByRole("article", { name: "Task a" })).queryByRole("alert");
    expect(alert?.textContent ?? null).toBe(opens ? null : ARTIFACT_OPEN_FAILED);
  });
});
