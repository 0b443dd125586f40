// The plan, cascade and tool-approval cards through the real stores and the bridge double: the
// colour and buttons each status gets, what each button sends, and how a card keeps what the
// user typed or decided when a send fails.
import { I18nProvider } from "@lingui/react";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { startGatewayHarness, type GatewayHarness } from "../../gateway/test-support";
import { RUNTIME_NOT_READY } from "../../gateway/chat/send-turn";
import { i18n } from "../../i18n/catalog";
import type {
  CascadeFlowItem,
  CascadeFlowStatus,
  CascadeStep,
  PlanCardItem,
  PlanCardStatus,
  ToolApprovalItem,
  ToolApprovalStatus,
} from "../../lib/timeline-types";
import { useApprovalStore } from "../../stores/approval-store";
import { singleApproval } from "../../lib/approvals/approval-testing";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { Message } from "./Message";

let gateway: GatewayHarness;

const withI18n = ({ children }: { children: ReactNode }) => (
  <I18nProvider i18n={i18n}>{children}</I18nProvider>
);
const draw = (msg: Parameters<typeof Message>[0]["msg"]) =>
  render(<Message msg={msg} />, { wrapper: withI18n });
const buttons = () => screen.queryAllByRole("button").map((button) => button.textContent);
const frame = (container: HTMLElement) => container.querySelector(".qv-card")?.className ?? "";
const badge = (container: HTMLElement) => container.querySelector<HTMLElement>(".qv-card-badge");
function nth<T>(items: readonly T[], index: number): T {
  const item = items[index];
  if (item === undefined) throw new Error(`no item ${String(index)}`);
  return item;
}
const sentTypes = () => gateway.sent().map((message) => message.type);
/** Lets the awaited sends and the state they set settle. */
const settle = () => act(() => Promise.resolve());

beforeEach(() => {
  gateway = startGatewayHarness();
  useSessionStore.setState({ conversationId: "c-1", runtimeSessionId: "rs-1" });
  useApprovalStore.getState().reset();
});

const plan = (status: PlanCardStatus, more: Partial<PlanCardItem> = {}): PlanCardItem => ({
  kind: "plan-card",
  id: "p",
  ts: 0,
  planId: "plan-1",
  title: "Tidy the build",
  status,
  steps: [
    { id: "s1", description: "Read the build files", status: "completed" },
    { id: "s2", description: "Drop the old target", status: "skipped" },
  ],
  ...more,
});

describe("plan card", () => {
  it.each<[PlanCardStatus, string, string, (string | null)[]]>([
    ["draft", "neutral", "neutral", ["Accept plan", "Refresh status", "Reject"]],
    ["accepted", "accent", "accent", ["Refresh status", "Cancel plan"]],
    ["in_progress", "accent", "accent", ["Refresh status", "Cancel plan"]],
    ["completed", "green", "green", []],
    ["failed", "red", "red", []],
    ["rejected", "red", "neutral faded", []],
    ["cancelled", "red", "neutral faded", []],
  ])("%s: badge %s, frame %s, footer buttons", (status, badgeTone, frameTone, offered) => {
    const { container } = draw(plan(status));
    expect(badge(container)?.className).toContain(`qv-tone--${badgeTone}`);
    const [tone, faded] = frameTone.split(" ");
    expect(frame(container)).toContain(`qv-tone--${tone ?? ""}`);
    expect(frame(container).includes("qv-card--faded")).toBe(faded !== undefined);
    const footer = container.querySelector<HTMLElement>(".qv-card-footer");
    expect(footer !== null).toBe(offered.length > 0);
    const drawn = footer === null ? [] : within(footer).queryAllByRole("button");
    expect(drawn.map((button) => button.textContent)).toEqual(offered);
  });

  it("reads its badge with the first underscore as a blank, strikes skipped steps", () => {
    const { container } = draw(plan("in_progress"));
    expect(badge(container)?.textContent).toBe("in progress");
    const skipped = container.querySelector(
      ".qv-plan-card__step--skipped .qv-plan-card__description",
    );
    expect(skipped?.textContent).toBe("Drop the old target");
  });

  it("a failed plan shows its error and no buttons; draws model text as plain text", () => {
    const { container } = draw(
      plan("failed", { error: "<b>gateway</b> lost the plan", title: "**bold**" }),
    );
    expect(screen.getByRole("alert").textContent).toBe("<b>gateway</b> lost the plan");
    expect(container.querySelector("b")).toBeNull();
    expect(screen.getByText("**bold**")).toBeDefined();
    expect(buttons()).toEqual([]);
  });

  it("each footer button sends its message and names what it does meanwhile", async () => {
    draw(plan("draft"));
    fireEvent.click(screen.getByRole("button", { name: "Accept plan" }));
    expect(screen.getByRole("button", { name: "Accepting…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Reject" })).toHaveProperty("disabled", true);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Reject" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Refresh status" }));
    await settle();
    expect(sentTypes()).toEqual(["ai.plan.accept", "ai.plan.reject", "ai.plan.list"]);
  });
});

describe("plan step editor", () => {
  const openEdit = () => {
    fireEvent.click(nth(screen.getAllByRole("button", { name: "Edit" }), 0));
    return screen.getByRole("textbox", { name: "Edit step 1" });
  };

  it("saves a trimmed step and closes the field; removes and adds steps", async () => {
    draw(plan("draft"));
    fireEvent.change(openEdit(), { target: { value: "  Read every build file  " } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await settle();
    expect(screen.queryByRole("textbox")).toBeNull();
    fireEvent.click(nth(screen.getAllByRole("button", { name: "Remove" }), 1));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "+ Add step" }));
    const field = screen.getByPlaceholderText("New step description");
    expect(screen.getByRole("button", { name: "Add" })).toHaveProperty("disabled", true);
    fireEvent.change(field, { target: { value: "Run the tests" } });
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    await settle();
    expect(screen.queryByPlaceholderText("New step description")).toBeNull();
    expect(
      gateway.sent().map((message) => (message.data as { modifications: unknown }).modifications),
    ).toEqual([
      { action: "update", stepId: "s1", changes: { description: "Read every build file" } },
      { action: "remove", stepId: "s2" },
      { action: "add", step: { description: "Run the tests" } },
    ]);
  });

  it("without a runtime session Save keeps the field and its text", async () => {
    useSessionStore.setState({ runtimeSessionId: null });
    draw(plan("draft"));
    fireEvent.change(openEdit(), { target: { value: "Keep this text" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await settle();
    expect(screen.getByRole("textbox", { name: "Edit step 1" })).toHaveProperty(
      "value",
      "Keep this text",
    );
    expect(screen.getByRole("button", { name: "Save" })).toHaveProperty("disabled", false);
    expect(useConnectionStore.getState().lastError).toBe(RUNTIME_NOT_READY);
    expect(gateway.sent()).toEqual([]);
  });

  it("is shown for draft plans only", () => {
    draw(plan("in_progress"));
    expect(screen.queryByText("Modify steps")).toBeNull();
  });
});

const flow = (
  status: CascadeFlowStatus,
  steps: CascadeStep[],
  more: Partial<CascadeFlowItem> = {},
): CascadeFlowItem => ({
  kind: "cascade-flow",
  id: "f",
  ts: 0,
  flowId: "flow-1",
  title: "Fix the bug",
  status,
  steps,
  ...more,
});

const step = (id: string, status: CascadeStep["status"], more: Partial<CascadeStep> = {}) => ({
  id,
  name: `Step ${id}`,
  status,
  ...more,
});

describe("cascade card", () => {
  it.each<[CascadeFlowStatus, string]>([
    ["planning", "neutral"],
    ["running", "accent"],
    ["paused", "amber"],
    ["awaiting_recovery", "amber"],
    ["completed", "green"],
    ["failed", "red"],
    ["cancelled", "red"],
  ])("%s is drawn %s", (status, tone) => {
    const { container } = draw(flow(status, []));
    expect(frame(container)).toContain(`qv-tone--${tone}`);
    expect(badge(container)?.className).toContain(`qv-tone--${tone}`);
    const live = ["planning", "running", "paused", "awaiting_recovery"].includes(status);
    expect(buttons()).toEqual(live ? ["Refresh status", "Cancel flow"] : []);
  });

  it.each<[CascadeStep["status"], CascadeFlowStatus, string[]]>([
    ["waiting_approval", "running", ["Approve step", "Reject"]],
    ["failed", "running", []],
    ["failed", "awaiting_recovery", ["Retry", "Skip step", "Abort flow"]],
    ["completed", "awaiting_recovery", []],
    ["running", "running", []],
  ])("a %s step of a %s flow offers %j", (stepStatus, flowStatus, offered) => {
    draw(flow(flowStatus, [step("a", stepStatus, { error: "exit 1" })]));
    const row = screen.getByRole("option");
    expect(
      within(row)
        .queryAllByRole("button")
        .map((b) => b.textContent),
    ).toEqual(offered);
  });

  it("each step button sends its message without selecting the row", async () => {
    const { rerender } = draw(flow("running", [step("edit", "waiting_approval")]));
    fireEvent.click(screen.getByRole("button", { name: "Approve step" }));
    expect(screen.getByRole("button", { name: "Approving…" })).toBeDefined();
    await settle();
    expect(screen.getByRole("option").getAttribute("aria-selected")).toBe("false");
    rerender(<Message msg={flow("awaiting_recovery", [step("edit", "failed")])} />);
    for (const name of ["Retry", "Skip step", "Abort flow"]) {
      fireEvent.click(screen.getByRole("button", { name }));
      await settle();
    }
    expect(
      gateway.sent().map(({ type, data }) => [type, (data as { action?: string }).action]),
    ).toEqual([
      ["cascade.step.approve", undefined],
      ["cascade.step.recover", "retry"],
      ["cascade.step.recover", "skip"],
      ["cascade.step.recover", "abort"],
    ]);
  });

  it("selects one row by click or key, and drops the selection with its step", () => {
    const steps = [step("a", "completed"), step("b", "running", { tool: "run_command" })];
    const { rerender } = draw(flow("running", steps));
    const [first, second] = screen.getAllByRole("option") as [HTMLElement, HTMLElement];
    fireEvent.click(first);
    fireEvent.keyDown(second, { key: "Enter" });
    expect(screen.getAllByRole("option").map((row) => row.getAttribute("aria-selected"))).toEqual([
      "false",
      "true",
    ]);
    expect(screen.getByText("1 selected")).toBeDefined();
    rerender(<Message msg={flow("running", [step("a", "completed")])} />);
    expect(screen.queryByText("1 selected")).toBeNull();
    rerender(<Message msg={flow("running", steps)} />);
    expect(screen.queryByText("1 selected")).toBeNull();
  });

  it("says so when it has no steps or a step no name", () => {
    draw(flow("planning", [], { title: "" }));
    expect(screen.getByText("(untitled flow)")).toBeDefined();
    expect(screen.getByText("(no steps yet)")).toBeDefined();
  });
});

const toolCard = (
  status: ToolApprovalStatus,
  more: Partial<ToolApprovalItem> = {},
): ToolApprovalItem => ({
  kind: "tool-approval",
  id: "t",
  ts: 0,
  requestId: "req-1",
  tool: "run_command",
  args: { command: "npm test" },
  status,
  previewLoading: false,
  preview: { kind: "command", command: "npm test" },
  ...more,
});

describe("tool-approval card", () => {
  it.each<[ToolApprovalStatus, string, string[]]>([
    ["pending", "amber", ["Approve", "Reject"]],
    ["approved", "accent", []],
    ["executing", "accent", []],
    ["completed", "green", []],
    ["failed", "red", []],
    ["rejected", "red", []],
  ])("%s is drawn %s with %j", (status, tone, offered) => {
    const { container } = draw(toolCard(status));
    expect(frame(container)).toContain(`qv-tone--${tone}`);
    expect(buttons()).toEqual(offered);
  });

  it("is hidden while the strip holds its open approval, and shows once it is decided", () => {
    useApprovalStore.getState().upsertPending(singleApproval("req-1"));
    const { container, rerender } = draw(toolCard("pending"));
    expect(container.textContent).toBe("");
    act(() => useApprovalStore.getState().resolve("req-1", "approved"));
    rerender(<Message msg={toolCard("approved")} />);
    expect(screen.getByText("Tool approval")).toBeDefined();
  });

  it("is shown when the open approval belongs to another conversation's strip", () => {
    useApprovalStore.getState().upsertPending(singleApproval("req-1", { conversationId: "c-2" }));
    draw(toolCard("pending"));
    expect(buttons()).toEqual(["Approve", "Reject"]);
  });

  it("locks both buttons after a click until the status changes", async () => {
    const { rerender } = draw(toolCard("pending"));
    fireEvent.click(screen.getByRole("button", { name: "Approve" }));
    await settle();
    expect(buttons()).toEqual(["Approving…", "Reject"]);
    expect(screen.getAllByRole("button").every((b) => (b as HTMLButtonElement).disabled)).toBe(
      true,
    );
    expect(gateway.sent()).toMatchObject([
      { type: "tool_approval_decision", data: { toolRunId: "req-1", decision: "approved" } },
    ]);
    rerender(<Message msg={toolCard("approved")} />);
    expect(buttons()).toEqual([]);
  });

  it("a failed send shows its text and unlocks", async () => {
    gateway.native.handle("ws_send", () => Promise.reject(new Error("socket closed")));
    draw(toolCard("pending"));
    fireEvent.click(screen.getByRole("button", { name: "Reject" }));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("socket closed");
    expect(screen.getByRole("button", { name: "Reject" })).toHaveProperty("disabled", false);
  });

  it("offers no decision once the approval store has resolved the call", () => {
    useApprovalStore.getState().resolve("req-1", "rejected", { conversationId: "c-1" });
    draw(toolCard("pending"));
    expect(screen.getByRole("button", { name: "Approve" })).toHaveProperty("disabled", true);
  });

  it.each([
    ["short output", "done\n", "done\n"],
    ["5,000 characters", "x".repeat(1000) + "y".repeat(4000), `… ${"y".repeat(4000)}`],
  ])("shows the live output's tail while executing: %s", (_case, output, shown) => {
    const { container, rerender } = draw(
      toolCard("executing", { liveStdout: output, liveStderr: "warn" }),
    );
    expect(screen.getByText("Live output")).toBeDefined();
    const boxes = [...container.querySelectorAll(".qv-tool-card__output")];
    expect(boxes.map((box) => box.textContent)).toEqual([shown, "warn"]);
    rerender(<Message msg={toolCard("completed", { liveStdout: output })} />);
    expect(screen.queryByText("Live output")).toBeNull();
  });

  it("shows a failure in a box and a rejection as text, and the preview while loading", () => {
    const { container, rerender } = draw(toolCard("failed", { error: "exit 2" }));
    expect(container.querySelector(".qv-card-error-box")?.textContent).toBe("exit 2");
    rerender(<Message msg={toolCard("rejected", { error: "user rejected" })} />);
    expect(container.querySelector(".qv-card-error-text")?.textContent).toBe("user rejected");
    rerender(<Message msg={toolCard("pending", { previewLoading: true })} />);
    expect(screen.getByText("Loading preview…")).toBeDefined();
  });
});
