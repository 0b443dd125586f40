import { useEffect } from "react";
import { shortcutAction } from "./shortcuts";
import { useUIStore } from "../stores/ui-store";

/** Handles the frame's shortcuts while mounted; each handled key press is consumed. */
export function useShellShortcuts(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const ui = useUIStore.getState();
      const action = shortcutAction(event, ui.mainView);
      if (action === undefined) return;
      event.preventDefault();
      event.stopPropagation();
      if (action.kind === "toggleSidebar") ui.toggleSidebar();
      else if (action.kind === "showView") ui.setMainView(action.view);
      else if (ui.commandPaletteOpen) ui.closeCommandPalette();
      else ui.openCommandPalette();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
