import { beforeEach, describe, expect, it } from "vitest";
import { useContextStore, todoKey, type SelectedWorkspaceTodo } from "./context-store";
import { useContextUsageStore } from "./context-usage-store";
import { resetWorkspaceScopedDesktopState } from "./runtime-reset";

const file = (relPath: string) => ({ path: `/ws/${relPath}`, relPath, name: relPath });
const todo = (
  line: number,
  type: SelectedWorkspaceTodo["type"],
  relativePath?: string,
): SelectedWorkspaceTodo => ({
  fileUri: "file:///ws/a.ts",
  ...(relativePath === undefined ? {} : { relativePath }),
  line,
  text: "fix",
  type,
});

type Step = ["file", string] | ["todo", SelectedWorkspaceTodo];

describe("useContextStore", () => {
  beforeEach(() => useContextStore.getState().clear());

  it.each<[string, Step[], unknown]>([
    ["nothing picked gives none", [], null],
    [
      "the same file twice gives none",
      [
        ["file", "a.ts"],
        ["file", "a.ts"],
      ],
      null,
    ],
    [
      "files in pick order, todos as an empty list",
      [
        ["file", "b.ts"],
        ["file", "a.ts"],
      ],
      { source: "desktop_context_picker", files: [file("b.ts"), file("a.ts")], todos: [] },
    ],
    [
      "only TODO notes gives files as an empty list",
      [["todo", todo(3, "TODO", "a.ts")]],
      { source: "desktop_context_picker", files: [], todos: [todo(3, "TODO", "a.ts")] },
    ],
    [
      "two types on the same line are two entries",
      [
        ["todo", todo(3, "TODO", "a.ts")],
        ["todo", todo(3, "FIXME", "a.ts")],
      ],
      {
        source: "desktop_context_picker",
        files: [],
        todos: [todo(3, "TODO", "a.ts"), todo(3, "FIXME", "a.ts")],
      },
    ],
    [
      "a note picked twice is removed again",
      [
        ["todo", todo(3, "TODO")],
        ["file", "a.ts"],
        ["todo", todo(3, "TODO")],
      ],
      { source: "desktop_context_picker", files: [file("a.ts")], todos: [] },
    ],
  ])("%s", (_name, steps, payload) => {
    const store = useContextStore.getState();
    for (const [kind, value] of steps) {
      if (kind === "file") store.toggleFile(file(value));
      else store.toggleTodo(value);
    }
    expect(useContextStore.getState().toPayload()).toEqual(payload);
  });

  it("keys a note by its relative path, else its file URI", () => {
    expect(todoKey(todo(7, "HACK", "src/a.ts"))).toBe("src/a.ts:7:HACK");
    expect(todoKey(todo(7, "HACK"))).toBe("file:///ws/a.ts:7:HACK");
  });
});

describe("useContextUsageStore", () => {
  const usage = (percent: number) => ({
    usedTokens: percent,
    budgetTokens: 100,
    percent,
    model: "m",
    provider: "p",
    state: "ok",
    segments: { systemPrompt: 1, tools: 1, history: 1, currentTurn: 1 },
  });

  it("keeps the latest report per conversation and is emptied with the workspace", () => {
    const { setForConversation } = useContextUsageStore.getState();
    setForConversation("c1", usage(10));
    setForConversation("c2", usage(20));
    setForConversation("c1", usage(30));
    const reports = useContextUsageStore.getState().byConversation;
    expect(reports.get("c1")?.percent).toBe(30);
    expect(reports.get("c2")?.percent).toBe(20);
    expect(reports.get("constructor")).toBeUndefined();
    useContextStore.getState().toggleFile(file("a.ts"));
    resetWorkspaceScopedDesktopState();
    expect(useContextUsageStore.getState().byConversation.size).toBe(0);
    expect(useContextStore.getState().toPayload()).toBeNull();
  });
});
