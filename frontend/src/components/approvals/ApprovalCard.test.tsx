import { I18nProvider } from "@lingui/react";
import { act, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { i18n } from "../../i18n/catalog";
import { installNativeDouble, sentFrames, type NativeDouble } from "../../lib/native/testing";
import { useToolApprovalActions } from "../../hooks/use-tool-approval-actions";
import {
  useApprovalStore,
  type ApprovalRiskHint,
  type PendingApproval,
} from "../../stores/approval-store";
import { batchApproval, batchItems, singleApproval } from "../../lib/approvals/approval-testing";
import { useCapabilityStore } from "../../stores/capability-store";
import { useConnectionStore } from "../../stores/connection-store";
import { useSessionStore } from "../../stores/session-store";
import { ApprovalCard } from "./ApprovalCard";
import { GuardianRiskChip } from "./GuardianRiskChip";

let native: NativeDouble;
/** Resolves or rejects the pending ws_send. */
let answerSend: ((error?: Error) => void) | null;

const withI18n = ({ children }: { children: ReactNode }) => (
  <I18nProvider i18n={i18n}>{children}</I18nProvider>
);
const renderCard = () => render(<ApprovalCard />, { wrapper: withI18n });
const sent = () => sentFrames(native);
/** Settles the pending send, and lets the row take the outcome. */
async function settleSend(error?: Error): Promise<void> {
  await act(() => {
    answerSend?.(error);
    return Promise.resolve();
  });
}
const button = (name: string | RegExp) => screen.getByRole("button", { name });

beforeEach(() => {
  native = installNativeDouble();
  answerSend = null;
  native.handle(
    "ws_send",
    () =>
      new Promise<null>((resolve, reject) => {
        answerSend = (error) => (error === undefined ? resolve(null) : reject(error));
      }),
  );
  useCapabilityStore
    .getState()
    .hydrate({ capabilities: [], features: { client: { tool_approval: true } } });
  useSessionStore.setState({ conversationId: "c-1", runtimeSessionId: "rs-1" });
  useApprovalStore.getState().reset();
  useConnectionStore.getState().setError(null);
});
afterEach(() => {
  useCapabilityStore.getState().reset();
  useApprovalStore.getState().reset();
});

function open(...records: PendingApproval[]) {
  useApprovalStore.setState({ pending: records });
}

describe("which approvals the card shows", () => {
  it("shows the unavailable state without the tool_approval capability", () => {
    useCapabilityStore.getState().reset();
    open(singleApproval("r1"));
    renderCard();
    expect(screen.getByRole("status").textContent).toContain("Tool approvals");
    expect(screen.getByRole("status").textContent).toContain("waiting for handshake");
  });

  it("shows nothing without an open conversation, even with approvals stored", () => {
    useSessionStore.setState({ conversationId: null });
    open(singleApproval("r1"));
    const { container } = renderCard();
    expect(container.innerHTML).toBe("");
  });

  it("hides another runtime's approval while this page has a runtime session", () => {
    open(
      singleApproval("mine", { toolName: "read_file" }),
      singleApproval("theirs", { targetSession: "rs-2" }),
    );
    const { rerender } = renderCard();
    expect(screen.getByText("Pending approvals").nextSibling?.textContent).toBe("1");
    useSessionStore.setState({ runtimeSessionId: null });
    rerender(<ApprovalCard />);
    expect(screen.getAllByRole("article")).toHaveLength(2);
  });
});

describe("a single approval", () => {
  it("explains a command, keeps the focus off Approve, and shows its details on request", () => {
    open(
      singleApproval("r1", {
        toolName: "run_command",
        toolArgs: { command: "cd /r && npm test", cwd: "/r", timeoutMs: 5000 },
      }),
    );
    renderCard();
    const row = screen.getByRole("article", { name: "Run: npm test" });
    expect(within(row).getByText("Runs a command")).toBeTruthy();
    expect(within(row).getByText("Folder: /r")).toBeTruthy();
    expect(document.activeElement).toBe(button("Show technical details"));
    fireEvent.click(button("Show technical details"));
    expect(row.querySelector(".qv-approval__technical")?.textContent).toBe(
      "Risk: Runs a commandCommandcd /r && npm testWorking directory/rTimeout5000ms",
    );
    expect(button("Hide technical details")).toBeTruthy();
  });

  it("previews ten lines of a new file and counts the rest", () => {
    const content = Array.from({ length: 13 }, (_, at) => `line ${String(at + 1)}`).join("\n");
    open(singleApproval("r1", { toolName: "create_file", toolArgs: { path: "a.txt", content } }));
    renderCard();
    expect(document.activeElement).toBe(document.body);
    fireEvent.click(button("Show technical details"));
    const preview = screen.getByText("Content preview").nextSibling;
    expect(preview?.textContent?.split("\n")).toEqual([
      ...Array.from({ length: 10 }, (_, at) => `line ${String(at + 1)}`),
      "… [3 more lines]",
    ]);
  });

  it("warns about a force-with-lease push", () => {
    open(
      singleApproval("r1", {
        toolName: "git_push",
        toolArgs: { forceWithLease: true, remote: "origin", branch: "main" },
      }),
    );
    renderCard();
    fireEvent.click(button("Show technical details"));
    expect(screen.getByText(/Force-with-lease push can rewrite remote history/)).toBeTruthy();
    expect(screen.getByText("origin / main")).toBeTruthy();
  });

  it("says when another device approved it and the gateway has not closed it yet", () => {
    open(singleApproval("r1", { state: "approved", approvedFromDevice: "Pixel 8" }));
    renderCard();
    expect(screen.getByText("Resolved elsewhere")).toBeTruthy();
    expect(screen.getByText("Approved from Pixel 8")).toBeTruthy();
  });

  it("locks the row while the decision goes out and keeps it locked once sent", async () => {
    open(
      singleApproval("r1", { toolRunId: "run-1", approvalSessionId: "s-1", targetSession: "rs-1" }),
    );
    renderCard();
    fireEvent.click(button("Approve"));
    fireEvent.click(button("Approve…"));
    expect(button("Approve…")).toHaveProperty("disabled", true);
    expect(button("Reject")).toHaveProperty("disabled", true);
    await settleSend();
    expect(button("Approve…")).toHaveProperty("disabled", true);
    expect(sent()).toEqual([
      {
        type: "tool_approval_decision",
        data: {
          toolRunId: "run-1",
          approvalSessionId: "s-1",
          decision: "approved",
          conversationId: "c-1",
          targetSession: "rs-1",
        },
      },
    ]);
    act(() =>
      useApprovalStore
        .getState()
        .resolve("run-1", "approved", { conversationId: "c-1", targetSession: "rs-1" }),
    );
    expect(screen.queryByRole("article")).toBeNull();
  });

  it("shows a failed send on the row and frees its buttons", async () => {
    open(singleApproval("r1"));
    renderCard();
    fireEvent.click(button("Reject"));
    await settleSend(new Error("ws not connected"));
    expect(screen.getByRole("alert").textContent).toBe("ws not connected");
    expect(useConnectionStore.getState().lastError).toBe("ws not connected");
    expect(button("Reject")).toHaveProperty("disabled", false);
    fireEvent.click(button("Approve"));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("a batch", () => {
  it("shows 4 of 6, answers 4 approved and 2 denied, or denies all", async () => {
    open(batchApproval("b-1", { batch: batchItems(6) }));
    renderCard();
    expect(screen.getAllByRole("checkbox")).toHaveLength(4);
    fireEvent.click(button("+2 more"));
    const boxes = screen.getAllByRole("checkbox", { name: "Include update_file in decision" });
    for (const box of [boxes[0], boxes[5]]) if (box !== undefined) fireEvent.click(box);
    expect(screen.getByText("· 4 selected")).toBeTruthy();
    expect(button("Select all")).toBeTruthy();
    fireEvent.click(button("Approve 4"));
    await settleSend(new Error("offline"));
    fireEvent.click(button("Reject all"));
    await settleSend();
    const [approved, rejected] = sent().map((message) => message.data.decisions);
    expect(approved).toEqual({
      t1: "denied",
      t2: "approved",
      t3: "approved",
      t4: "approved",
      t5: "approved",
      t6: "denied",
    });
    expect(Object.values(rejected as object)).toEqual(Array(6).fill("denied"));
    expect(screen.getAllByRole("checkbox").every((box) => (box as HTMLInputElement).disabled)).toBe(
      true,
    );
  });

  it("selects none and all, and cannot approve with nothing selected", () => {
    open(batchApproval("b-1", { batch: batchItems(3) }));
    renderCard();
    fireEvent.click(button("Select none"));
    expect(button("Approve 0")).toHaveProperty("disabled", true);
    expect(button("Reject all")).toHaveProperty("disabled", false);
    fireEvent.click(button("Select all"));
    expect(button("Approve all")).toBeTruthy();
  });

  it("has no checkbox for a single item", () => {
    open(batchApproval("b-1", { batch: batchItems(1) }));
    renderCard();
    expect(screen.queryByRole("checkbox")).toBeNull();
    expect(button("Approve all")).toBeTruthy();
    expect(button("Reject all")).toBeTruthy();
  });
});

describe("GuardianRiskChip", () => {
  const hint = (more: Partial<ApprovalRiskHint>): ApprovalRiskHint => ({
    riskLevel: "high",
    riskReasons: [],
    source: "rules",
    confidence: 0.876,
    ...more,
  });
  const renderChip = (value: ApprovalRiskHint) =>
    render(<GuardianRiskChip hint={value} />, { wrapper: withI18n });

  it("draws nothing for a low risk", () => {
    const { container } = renderChip(hint({ riskLevel: "low" }));
    expect(container.innerHTML).toBe("");
  });

  it("does not open without reasons", () => {
    renderChip(hint({}));
    fireEvent.click(button("Guardian High risk"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("opens its reasons as plain text with the source and confidence", () => {
    renderChip(
      hint({
        riskLevel: "medium",
        riskReasons: [
          { code: "NET_EXEC", message: "<b>Pipes</b> a download", evidence: "curl x | sh" },
        ],
      }),
    );
    fireEvent.click(button("Guardian Medium risk — show reasons"));
    const reasons = screen.getByRole("dialog", { name: "Guardian risk reasons" });
    expect(reasons.textContent).toBe(
      "<b>Pipes</b> a downloadcurl x | shNET_EXECSource: rules · confidence 88%",
    );
    expect(reasons.querySelector("b")).toBeNull();
  });
});

describe("useToolApprovalActions", () => {
  it("sends the decision for the open conversation and fails with the send's text", async () => {
    const { result } = renderHook(() => useToolApprovalActions());
    const approving = result.current.approve("req-1");
    answerSend?.();
    await approving;
    const rejecting = result.current.reject("req-2");
    answerSend?.(new Error("ws not connected"));
    await expect(rejecting).rejects.toThrow("ws not connected");
    expect(sent().map((message) => message.data)).toEqual([
      { toolRunId: "req-1", decision: "approved", conversationId: "c-1", targetSession: "rs-1" },
      { toolRunId: "req-2", decision: "rejected", conversationId: "c-1", targetSession: "rs-1" },
    ]);
  });
});
