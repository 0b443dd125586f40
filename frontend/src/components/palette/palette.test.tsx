import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSessionStore } from "../../stores/session-store";
import { useUIStore } from "../../stores/ui-store";
import { CommandPalette } from "./CommandPalette";
import {
  buildDefaultCommands,
  filterPaletteCommands,
  type PaletteActions,
} from "./palette-commands";

const actions = (): PaletteActions => ({
  setMainView: vi.fn(),
  setChatMode: vi.fn(),
  toggleSidebar: vi.fn(),
  requestSkillEditor: vi.fn(),
});

describe("palette commands", () => {
  const commands = buildDefaultCommands(actions(), false);

  it.each([
    ["", 10],
    ["MODE", ["Open Settings", "Mode: Chat", "Mode: Agent", "Mode: Plan"]],
    [" skills ", ["Go to Library"]],
    ["ctrl+4", ["Go to Todos"]],
    ["nothing like it", []],
  ] as const)("the query %j finds %j", (query, expected) => {
    const found = filterPaletteCommands(commands, query).map((command) => command.label);
    if (typeof expected === "number") expect(found).toHaveLength(expected);
    else expect(found).toEqual(expected);
  });

  it("names the shortcuts by platform", () => {
    const hints = (apple: boolean) =>
      buildDefaultCommands(actions(), apple)
        .filter((command) => ["go-chat", "toggle-sidebar"].includes(command.id))
        .map((command) => command.hint);
    expect(hints(true)).toEqual([
      "Return to the chat view (⌘1)",
      "Hide / show the left sidebar (⌘B)",
    ]);
    expect(hints(false)).toEqual([
      "Return to the chat view (Ctrl+1)",
      "Hide / show the left sidebar (Ctrl+B)",
    ]);
  });

  it("runs each command's action", () => {
    const spy = actions();
    for (const command of buildDefaultCommands(spy, false)) command.run();
    expect(vi.mocked(spy.setMainView).mock.calls.flat()).toEqual([
      "chat",
      "operations",
      "library",
      "todos",
      "settings",
      "library",
    ]);
    expect(vi.mocked(spy.setChatMode).mock.calls.flat()).toEqual(["aiChat", "agent", "plan"]);
    expect(spy.toggleSidebar).toHaveBeenCalledTimes(1);
    expect(spy.requestSkillEditor).toHaveBeenCalledTimes(1);
  });
});

describe("CommandPalette", () => {
  beforeEach(() => {
    useSessionStore.getState().reset();
    useUIStore.setState({ commandPaletteOpen: true, mainView: "chat" });
  });
  afterEach(() => useUIStore.setState({ commandPaletteOpen: false }));

  const field = () => screen.getByPlaceholderText("Run a command...");
  const key = (name: string) => fireEvent.keyDown(field(), { key: name });
  const highlighted = () =>
    screen.getByRole("option", { selected: true }).querySelector(".qv-palette__label")?.textContent;

  it("moves with wrap-around and runs the highlighted command with Enter", () => {
    render(<CommandPalette />);
    expect(document.activeElement).toBe(field());
    key("ArrowUp");
    expect(highlighted()).toBe("Toggle sidebar");
    key("ArrowDown");
    key("ArrowDown");
    expect(highlighted()).toBe("Go to Agents");
    fireEvent.change(field(), { target: { value: "mode" } });
    expect(highlighted()).toBe("Open Settings");
    key("ArrowDown");
    key("Enter");
    expect(useSessionStore.getState().currentMode).toBe("aiChat");
    expect(useUIStore.getState().commandPaletteOpen).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("with no matches ignores Enter and the arrows, and Escape still closes", () => {
    render(<CommandPalette />);
    fireEvent.change(field(), { target: { value: "zzz" } });
    expect(screen.getByText("No matches.")).toBeDefined();
    key("ArrowDown");
    key("Enter");
    expect(useUIStore.getState()).toMatchObject({ commandPaletteOpen: true, mainView: "chat" });
    key("Escape");
    expect(useUIStore.getState().commandPaletteOpen).toBe(false);
  });

  it("reopens with an empty query and the first row highlighted", () => {
    render(<CommandPalette />);
    fireEvent.change(field(), { target: { value: "todo" } });
    act(() => useUIStore.getState().closeCommandPalette());
    act(() => useUIStore.getState().openCommandPalette());
    expect(field()).toHaveProperty("value", "");
    expect(highlighted()).toBe("Go to Chat");
  });

  it("runs a row on a press and closes on a press on the backdrop", () => {
    const { container } = render(<CommandPalette />);
    fireEvent.mouseDown(screen.getByText("Go to Todos"));
    expect(useUIStore.getState()).toMatchObject({ mainView: "todos", commandPaletteOpen: false });
    act(() => useUIStore.getState().openCommandPalette());
    const backdrop = container.querySelector(".qv-palette-backdrop");
    if (backdrop === null) throw new Error("no backdrop");
    fireEvent.mouseDown(backdrop);
    expect(useUIStore.getState().commandPaletteOpen).toBe(false);
  });

  it("Mode: Chat from Plan also leaves the plan permission", () => {
    useSessionStore.setState({ currentMode: "plan", permissionMode: "plan" });
    render(<CommandPalette />);
    fireEvent.mouseDown(screen.getByText("Mode: Chat"));
    expect(useSessionStore.getState()).toMatchObject({
      currentMode: "aiChat",
      permissionMode: "auto_run",
    });
  });
});
