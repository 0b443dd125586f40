// The frame's UI state: the shown view, the sidebar (its flag survives restarts) and the open
// overlays.
import { create } from "zustand";
import { saveKeyInBackground } from "../lib/native/store";
import { openPrefs, PREFS_FILE } from "../lib/prefs-file";

export type MainView = "chat" | "operations" | "library" | "todos" | "settings" | "editor";

export const SIDEBAR_COLLAPSED_KEY = "ui.sidebarCollapsed";

interface UIState {
  sidebarCollapsed: boolean;
  hydrated: boolean;
  mainView: MainView;
  commandPaletteOpen: boolean;
  mobilePromoOpen: boolean;
  hydrate: () => Promise<void>;
  toggleSidebar: () => void;
  setSidebarCollapsed: (collapsed: boolean) => void;
  setMainView: (view: MainView) => void;
  openCommandPalette: () => void;
  closeCommandPalette: () => void;
  openMobilePromo: () => void;
  closeMobilePromo: () => void;
}

async function readSidebarCollapsed(): Promise<boolean> {
  try {
    return (await openPrefs()).get(SIDEBAR_COLLAPSED_KEY) === true;
  } catch {
    // An unreadable settings file shows the sidebar open.
    return false;
  }
}

export const useUIStore = create<UIState>()((set, get) => ({
  sidebarCollapsed: false,
  hydrated: false,
  mainView: "chat",
  commandPaletteOpen: false,
  mobilePromoOpen: false,
  hydrate: async () => {
    if (get().hydrated) return;
    const collapsed = await readSidebarCollapsed();
    if (get().hydrated) return;
    set({ sidebarCollapsed: collapsed, hydrated: true });
  },
  toggleSidebar: () => get().setSidebarCollapsed(!get().sidebarCollapsed),
  setSidebarCollapsed: (sidebarCollapsed) => {
    // The user's choice stands: a read of the saved flag still under way must not undo it.
    set({ sidebarCollapsed, hydrated: true });
    // A failed write only means the next start shows the old state.
    saveKeyInBackground(PREFS_FILE, SIDEBAR_COLLAPSED_KEY, sidebarCollapsed);
  },
  setMainView: (mainView) => set({ mainView }),
  openCommandPalette: () => set({ commandPaletteOpen: true }),
  closeCommandPalette: () => set({ commandPaletteOpen: false }),
  openMobilePromo: () => set({ mobilePromoOpen: true }),
  closeMobilePromo: () => set({ mobilePromoOpen: false }),
}));
