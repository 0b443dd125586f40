import { I18nProvider } from "@lingui/react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { i18n } from "../../i18n/catalog";
import { useActivityStore, type ToolActivity } from "../../stores/activity-store";
import { useSessionStore } from "../../stores/session-store";
import { LiveWorkRail } from "./LiveWorkRail";
import { LiveWorkTrailer } from "./LiveWorkTrailer";

const START = Date.UTC(2026, 0, 1, 12, 0, 0);
let clock = 0;
const tool = (name: string, args: object, extra: Partial<ToolActivity> = {}) =>
  act(() =>
    useActivityStore.getState().upsert({
      id: `tool:${(clock += 1)}`,
      kind: "tool",
      ts: clock,
      conversationId: "c1",
      targetSession: null,
      toolId: String(clock),
      name,
      argsPreview: JSON.stringify(args),
      status: "completed",
      ...extra,
    }),
  );
const show = (view: ReactNode) => render(<I18nProvider i18n={i18n}>{view}</I18nProvider>);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(START);
  useActivityStore.getState().reset();
  useSessionStore.setState({ conversationId: "c1", runtimeSessionId: "s1" });
});
afterEach(() => {
  vi.useRealTimers();
  useSessionStore.getState().reset();
});

describe("LiveWorkTrailer", () => {
  it("prepares the response without details, and counts the time every second", () => {
    show(<LiveWorkTrailer startedAt={START} />);
    expect(screen.getByText("Preparing response")).toBeDefined();
    expect(screen.queryByRole("button", { name: /details/ })).toBeNull();
    expect(screen.getByText("0s")).toBeDefined();
    act(() => {
      vi.advanceTimersByTime(75_000);
    });
    expect(screen.getByText("1m 15s")).toBeDefined();
  });

  it("reads blocked on a failure while other tools run, and opens its details", () => {
    show(<LiveWorkTrailer startedAt={START} />);
    tool("read_file", { path: "src/a.ts" });
    tool("update_file", { path: "src/a.ts" }, { diffData: { path: "src/a.ts", addedLines: 2 } });
    tool("run_command", { command: "npm test" }, { status: "failed", errorMessage: "1 failed" });
    tool("run_command", { command: "npm run lint" }, { status: "running", executionTimeMs: 2500 });
    expect(screen.getByText("Agent blocked")).toBeDefined();
    // The headline and the latest action.
    expect(screen.getAllByText("Checking lint rules")).toHaveLength(2);
    expect(screen.getByText("1 file read")).toBeDefined();
    expect(screen.getByText("+2 updated")).toBeDefined();
    expect(screen.getByText("2.5s")).toBeDefined();
    const disclosure = screen.getByRole("button", { name: /Show details/ });
    expect(disclosure.textContent).toBe("Show details4 tools · 1 file · 6 notes");
    fireEvent.click(disclosure);
    expect(screen.getByText("Work notes")).toBeDefined();
    expect(screen.getByText("Earlier activity")).toBeDefined();
    expect(screen.getAllByText("runtime evidence")).toHaveLength(6);
  });
});

describe("LiveWorkRail", () => {
  it("shows the running count, and the failures beside it", () => {
    show(<LiveWorkRail startedAt={START - 5000} />);
    tool("read_file", { path: "a.ts" }, { status: "running" });
    expect(screen.getByRole("status").textContent).toBe("Agent workingReading a.ts1 ↻5s");
    tool("read_file", { path: "b.ts" }, { status: "failed" });
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(screen.getByRole("status").textContent).toBe("Agent blockedReading a.ts1 ↻ 1 ✕6s");
  });
});
