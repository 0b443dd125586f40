// Turbo mode as the gateway reports it: whether it is on, its configuration, and the last
// operation it approved or blocked on its own.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export type TurboConfig = Record<string, unknown>;

interface TurboState {
  enabled: boolean;
  config: TurboConfig | null;
  lastAutoApproved: string | null;
  lastBlocked: string | null;
  hydrate: (enabled: boolean, config: TurboConfig | null) => void;
  applyConfig: (config: TurboConfig | null, enabled?: boolean) => void;
  noteAutoApproved: (summary?: string) => void;
  noteBlocked: (summary?: string) => void;
  reset: () => void;
}

const INITIAL = { enabled: false, config: null, lastAutoApproved: null, lastBlocked: null };

export const useTurboStore = create<TurboState>()((set) => ({
  ...INITIAL,
  hydrate: (enabled, config) => set({ enabled, config }),
  applyConfig: (config, enabled) => set(enabled === undefined ? { config } : { config, enabled }),
  noteAutoApproved: (summary) => set({ lastAutoApproved: summary ?? "" }),
  noteBlocked: (summary) => set({ lastBlocked: summary ?? "" }),
  reset: () => set(INITIAL),
}));

registerRuntimeReset("turbo", () => useTurboStore.getState().reset());
