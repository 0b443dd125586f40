// The command palette's list: the frame's navigation and the chat mode, by keyboard.
import type { MainView } from "../../stores/ui-store";
import type { DesktopUiMode } from "../../types/session";

export interface PaletteCommand {
  id: string;
  label: string;
  /** Shown under the label. */
  hint: string;
  group?: string;
  run: () => void;
}

/** What the commands do, from the stores' current actions. */
export interface PaletteActions {
  setMainView: (view: MainView) => void;
  setChatMode: (mode: DesktopUiMode) => void;
  toggleSidebar: () => void;
  /** Asks the library view to open its editor for a new skill. */
  requestSkillEditor: () => void;
}

/** "⌘1" on Apple platforms, "Ctrl+1" elsewhere. */
export function shortcutLabel(key: string, apple: boolean): string {
  return apple ? `⌘${key}` : `Ctrl+${key}`;
}

export function buildDefaultCommands(actions: PaletteActions, apple: boolean): PaletteCommand[] {
  const key = (k: string) => shortcutLabel(k, apple);
  const view = (id: string, label: string, hint: string, target: MainView): PaletteCommand => ({
    id,
    group: "Go to",
    label,
    hint,
    run: () => actions.setMainView(target),
  });
  const mode = (
    id: string,
    label: string,
    hint: string,
    target: DesktopUiMode,
  ): PaletteCommand => ({
    id,
    group: "Mode",
    label,
    hint,
    run: () => actions.setChatMode(target),
  });
  return [
    view("go-chat", "Go to Chat", `Return to the chat view (${key("1")})`, "chat"),
    view(
      "go-agents",
      "Go to Agents",
      `Background agents, approvals, checkpoints (${key("2")})`,
      "operations",
    ),
    view("go-library", "Go to Library", `Browse and install skills (${key("3")})`, "library"),
    view("go-todos", "Go to Todos", `Workspace TODO scan + risk scoring (${key("4")})`, "todos"),
    view("go-settings", "Open Settings", "Account, models, custom modes, diagnostics", "settings"),
    mode("mode-chat", "Mode: Chat", "Quick answers, no tools", "aiChat"),
    mode("mode-agent", "Mode: Agent", "AI runs tools to make changes", "agent"),
    mode("mode-plan", "Mode: Plan", "Design before doing", "plan"),
    {
      id: "library-create-skill",
      group: "Library",
      label: "Library: Create skill",
      hint: "Write a new user-authored skill",
      run: () => {
        actions.setMainView("library");
        actions.requestSkillEditor();
      },
    },
    {
      id: "toggle-sidebar",
      group: "Layout",
      label: "Toggle sidebar",
      hint: `Hide / show the left sidebar (${key("B")})`,
      run: actions.toggleSidebar,
    },
  ];
}

/** The commands whose label or hint holds the trimmed, lower-cased query, in list order. */
export function filterPaletteCommands(
  commands: readonly PaletteCommand[],
  query: string,
): PaletteCommand[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return [...commands];
  return commands.filter(
    (command) =>
      command.label.toLowerCase().includes(wanted) || command.hint.toLowerCase().includes(wanted),
  );
}
