// The frame's keyboard shortcuts: Command or Control, without Alt or Shift.
import type { MainView } from "../stores/ui-store";

export const NAV_SHORTCUTS: Readonly<Record<string, MainView>> = {
  "1": "chat",
  "2": "operations",
  "3": "library",
  "4": "todos",
};

export type ShortcutAction =
  | { kind: "toggleSidebar" }
  | { kind: "toggleCommandPalette" }
  | { kind: "showView"; view: MainView };

type KeyPress = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "altKey" | "shiftKey">;

/** What a key press does in the frame, or undefined when it passes through. */
export function shortcutAction(event: KeyPress, shownView: MainView): ShortcutAction | undefined {
  if (!(event.metaKey || event.ctrlKey) || event.altKey || event.shiftKey) return undefined;
  const key = event.key.toLowerCase();
  if (key === "b") return { kind: "toggleSidebar" };
  if (key === "k") return { kind: "toggleCommandPalette" };
  if (key === "l") return { kind: "showView", view: shownView === "library" ? "chat" : "library" };
  const view = Object.hasOwn(NAV_SHORTCUTS, key) ? NAV_SHORTCUTS[key] : undefined;
  return view === undefined ? undefined : { kind: "showView", view };
}
