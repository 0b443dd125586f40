// Turbo mode as the gateway reports it: whether it is on, its configuration, and the last
// operation it approved or blocked on its own. A mirror only: the gateway decides, and nothing
// on this page approves or refuses anything by what it holds.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

/** The gateway's configuration, every field as it came. */
export interface TurboModeConfig {
  enabled?: boolean;
  autoApproveRead?: boolean;
  autoApproveWrite?: boolean;
  autoApproveExecute?: boolean;
  autoApproveBrowser?: boolean;
  autoApproveMcp?: boolean;
  safeCommandsOnly?: boolean;
  maxFileSize?: number;
  excludedPaths?: string[];
  [key: string]: unknown;
}

/** When the gateway acted on its own, and on what. */
export interface TurboEvent {
  at: number;
  summary?: string;
}

interface TurboState {
  /** A status or configuration report has arrived. */
  hydrated: boolean;
  enabled: boolean;
  config: TurboModeConfig | null;
  lastAutoApproved: TurboEvent | null;
  lastBlocked: TurboEvent | null;
  hydrate: (enabled: boolean, config: TurboModeConfig | null) => void;
  /** `enabled` follows the flag given, else the configuration's own, else stays. */
  applyConfig: (config: TurboModeConfig | null, enabled?: boolean) => void;
  noteAutoApproved: (summary?: string) => void;
  noteBlocked: (summary?: string) => void;
  reset: () => void;
}

const INITIAL = {
  hydrated: false,
  enabled: false,
  config: null,
  lastAutoApproved: null,
  lastBlocked: null,
};

const eventNow = (summary?: string): TurboEvent =>
  summary === undefined ? { at: Date.now() } : { at: Date.now(), summary };

export const useTurboStore = create<TurboState>()((set, get) => ({
  ...INITIAL,
  hydrate: (enabled, config) => set({ hydrated: true, enabled, config }),
  applyConfig: (config, enabled) => {
    const own = typeof config?.enabled === "boolean" ? config.enabled : undefined;
    set({ hydrated: true, config, enabled: enabled ?? own ?? get().enabled });
  },
  noteAutoApproved: (summary) => set({ lastAutoApproved: eventNow(summary) }),
  noteBlocked: (summary) => set({ lastBlocked: eventNow(summary) }),
  reset: () => set(INITIAL),
}));

registerRuntimeReset("turbo", () => useTurboStore.getState().reset());
