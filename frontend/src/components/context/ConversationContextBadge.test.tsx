import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { useActivityStore } from "../../stores/activity-store";
import { useContextUsageStore, type ContextUsage } from "../../stores/context-usage-store";
import { useSessionStore } from "../../stores/session-store";
import { useTimelineStore } from "../../stores/timeline-store";
import { ConversationContextBadge } from "./ConversationContextBadge";
import { ContextRingPopover } from "./ContextRingPopover";

const usage = (percent: number, extra: Partial<ContextUsage> = {}): ContextUsage => ({
  usedTokens: percent * 1000,
  budgetTokens: 100_000,
  percent,
  model: "gpt-4.1",
  provider: "openai",
  state: "ok",
  segments: { systemPrompt: 1000, tools: 2000, history: 3000, currentTurn: 4000 },
  ...extra,
});

const ringName = () =>
  screen.queryByRole("button", { name: /^Context window/ })?.getAttribute("aria-label");

beforeEach(() => {
  useContextUsageStore.getState().reset();
  useSessionStore.setState({ conversationId: "c1" });
});

describe("ConversationContextBadge", () => {
  it("follows the active conversation's report only", () => {
    render(<ConversationContextBadge />);
    expect(ringName()).toBeUndefined();
    act(() => useContextUsageStore.getState().setForConversation("c2", usage(50)));
    expect(ringName()).toBeUndefined();
    act(() => useContextUsageStore.getState().setForConversation("c1", usage(12)));
    expect(ringName()).toBe("Context window 12% full, 12.0K of 100.0K tokens used, ok.");
    act(() => useSessionStore.setState({ conversationId: "c2" }));
    expect(ringName()).toBe("Context window 50% full, 50.0K of 100.0K tokens used, ok.");
    act(() => useSessionStore.setState({ conversationId: "c3" }));
    expect(ringName()).toBeUndefined();
  });

  it("toggles the breakdown; a new chat empties the conversation, timeline and activity", () => {
    useContextUsageStore.getState().setForConversation("c1", usage(12));
    useActivityStore.setState({ items: [{ id: "tool:1" } as never] });
    useTimelineStore.getState().appendSystemNotice({ variant: "info", text: "hello" });
    render(<ConversationContextBadge />);
    const ring = screen.getByRole("button", { name: /^Context window/ });
    fireEvent.click(ring);
    expect(screen.getByRole("dialog", { name: "Context window breakdown" })).toBeTruthy();
    fireEvent.click(ring);
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(ring);
    fireEvent.click(screen.getByRole("button", { name: "Start a new chat" }));
    expect(useSessionStore.getState().conversationId).toBeNull();
    expect(useTimelineStore.getState().timeline).toEqual([]);
    expect(useActivityStore.getState().items).toEqual([]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("ContextRingPopover", () => {
  it.each<[string, ContextUsage["policy"], string[], string[]]>([
    ["no policy", undefined, [], ["chars", "Omitted"]],
    [
      "characters with limit, compaction and omitted sections",
      {
        totalChars: 12345,
        maxRequestChars: 100_000,
        compactionApplied: true,
        droppedSections: ["tool results", "repo map"],
      },
      ["12.3K chars / 100.0K chars · compacted", "Omitted: tool results, repo map"],
      [],
    ],
    ["zero characters are not shown", { totalChars: 0, maxRequestChars: 10 }, [], ["chars"]],
    ["characters without a limit", { totalChars: 999 }, ["999 chars"], ["/ "]],
  ])("%s", (_name, policy, shown, absent) => {
    render(
      <ContextRingPopover
        usage={usage(12, policy === undefined ? {} : { policy })}
        onNewChat={() => undefined}
        onClose={() => undefined}
      />,
    );
    const text = screen.getByRole("dialog").textContent;
    expect(text).toContain("12.0K / 100.0K · 12% · gpt-4.1");
    expect(text).toContain("System prompt1.0K");
    expect(text).toContain("Current turn4.0K");
    for (const part of shown) expect(text).toContain(part);
    const policyFree = text.replace("12.0K / 100.0K", "");
    for (const part of absent) expect(policyFree).not.toContain(part);
  });
});
