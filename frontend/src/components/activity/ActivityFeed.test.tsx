import { I18nProvider } from "@lingui/react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { i18n } from "../../i18n/catalog";
import { RUN_DETAILS_WIDTH_KEY } from "../../lib/activity/run-details-geometry";
import { useActivityStore, type ToolActivity } from "../../stores/activity-store";
import { useApprovalStore } from "../../stores/approval-store";
import { singleApproval } from "../../lib/approvals/approval-testing";
import { useSessionStore } from "../../stores/session-store";
import { ActivityFeed } from "./ActivityFeed";

let clock = 0;
const tool = (id: string, status: ToolActivity["status"], extra: Partial<ToolActivity> = {}) =>
  act(() =>
    useActivityStore.getState().upsert({
      id: `tool:${id}`,
      kind: "tool",
      ts: (clock += 1),
      conversationId: "c1",
      targetSession: null,
      toolId: id,
      name: "run_command",
      argsPreview: JSON.stringify({ command: `npm run ${id}` }),
      status,
      ...extra,
    }),
  );
const approve = (id: string, targetSession: string | null = null) =>
  act(() =>
    useApprovalStore
      .getState()
      .upsertPending(singleApproval(id, { conversationId: "c1", targetSession })),
  );
const details = () => screen.queryByRole("region", { name: "Run details" });
const header = () => screen.getByRole("button", { name: /Activity/ });

beforeEach(() => {
  useActivityStore.getState().reset();
  useApprovalStore.getState().reset();
  useSessionStore.setState({ conversationId: "c1", runtimeSessionId: "s1" });
  localStorage.clear();
});
afterEach(() => {
  useSessionStore.getState().reset();
});

const show = () =>
  render(
    <I18nProvider i18n={i18n}>
      <ActivityFeed />
    </I18nProvider>,
  );

describe("ActivityFeed", () => {
  it("draws nothing for a conversation without records", () => {
    const { container } = show();
    tool("other", "running", { conversationId: "c2" });
    expect(container.innerHTML).toBe("");
  });

  it("sums the run up in its header and opens the details on demand", () => {
    show();
    tool("build", "completed");
    tool("lint", "running");
    expect(header().textContent).toBe("▸Activity2Running: run_commandDetails");
    expect(details()).toBeNull();
    fireEvent.click(header());
    expect(details()?.textContent).toContain("2 events · Running: run_command");
    fireEvent.click(screen.getByRole("button", { name: "Close run details" }));
    expect(details()).toBeNull();
  });

  it("reopens on each further failure, and closes for a new approval of its scope", () => {
    show();
    tool("a", "failed", { errorMessage: "exit 1" });
    expect(details()).not.toBeNull();
    expect(header().textContent).toContain("1 failed");
    fireEvent.click(header());
    tool("b", "running");
    expect(details()).toBeNull();
    tool("b", "failed");
    expect(details()).not.toBeNull();

    approve("elsewhere", "s2");
    expect(details()).not.toBeNull();
    approve("mine");
    expect(details()).toBeNull();
    // The user may open it again while the approval waits.
    fireEvent.click(header());
    approve("elsewhere-too", "s3");
    expect(details()).not.toBeNull();
  });

  it("opens at the stored width, clamped to the window, and keeps a dragged width", () => {
    localStorage.setItem(RUN_DETAILS_WIDTH_KEY, "1000");
    Object.assign(window, { innerWidth: 900 });
    show();
    tool("a", "failed");
    const panel = details();
    expect(panel?.style.width).toBe("720px");
    const edge = screen.getByRole("separator", { name: "Resize run details panel" });
    // jsdom has no pointer capture; the drag itself is checked in the browser.
    Object.assign(edge, { setPointerCapture: () => undefined });
    fireEvent.pointerDown(edge, { clientX: 500, pointerId: 1 });
    fireEvent.pointerMove(edge, { clientX: 600, pointerId: 1 });
    fireEvent.pointerUp(edge, { pointerId: 1 });
    expect(panel?.style.width).toBe("620px");
    expect(localStorage.getItem(RUN_DETAILS_WIDTH_KEY)).toBe("620");
  });
});
