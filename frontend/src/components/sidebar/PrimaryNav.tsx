import { NAV_SHORTCUTS } from "../../hooks/shortcuts";
import { useUIStore, type MainView } from "../../stores/ui-store";
import { Icon, type IconName } from "../icons";

const ENTRIES: { label: string; view: MainView; icon: IconName }[] = [
  { label: "Chat", view: "chat", icon: "chat" },
  { label: "Agents", view: "operations", icon: "operations" },
  { label: "Library", view: "library", icon: "library" },
  { label: "Todos", view: "todos", icon: "todo" },
];

function shortcutDigit(view: MainView): string {
  return Object.keys(NAV_SHORTCUTS).find((digit) => NAV_SHORTCUTS[digit] === view) ?? "";
}

/** "⌘1" on the Mac, "Ctrl+1" elsewhere; the frame handles the keys themselves. */
export function shortcutLabel(view: MainView): string {
  const mac = document.documentElement.getAttribute("data-platform") === "macos";
  return `${mac ? "⌘" : "Ctrl+"}${shortcutDigit(view)}`;
}

export function PrimaryNav() {
  const mainView = useUIStore((state) => state.mainView);
  const setMainView = useUIStore((state) => state.setMainView);
  return (
    <nav className="qv-sidebar__nav" aria-label="Primary">
      {ENTRIES.map((entry) => (
        <button
          key={entry.view}
          type="button"
          className="qv-sidebar__nav-item"
          aria-current={mainView === entry.view ? "page" : undefined}
          onClick={() => setMainView(entry.view)}
        >
          <Icon name={entry.icon} />
          <span className="qv-sidebar__grow">{entry.label}</span>
          <kbd className="qv-sidebar__shortcut">{shortcutLabel(entry.view)}</kbd>
        </button>
      ))}
    </nav>
  );
}
