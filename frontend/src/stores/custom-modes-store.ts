// The user's custom chat modes as the gateway last described them, the active one, and a
// generated mode draft waiting for review. Only the gateway's replies change the list.
import type { CustomModeDraftData } from "@quorvantel/shared";
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

/** What the editor produces and a generation returns: the settings `mode.create` carries. */
export type CustomModeDraft = CustomModeDraftData;

/** A mode as the gateway describes it. */
export interface CustomModeDefinition extends CustomModeDraft {
  id: string;
  isBuiltIn: boolean;
  createdBy?: string;
}

export interface GeneratedCustomModeUsage {
  inputTokens: number;
  outputTokens: number;
  costCents: number;
}

interface CustomModesState {
  hydrated: boolean;
  loading: boolean;
  switching: boolean;
  generating: boolean;
  error: string | null;
  modes: CustomModeDefinition[];
  activeModeId: string | null;
  generatedDraft: CustomModeDraft | null;
  generatedUsage: GeneratedCustomModeUsage | null;
  setLoading: (value: boolean) => void;
  setSwitching: (value: boolean) => void;
  setGenerating: (value: boolean) => void;
  setError: (error: string | null) => void;
  replaceModes: (modes: CustomModeDefinition[]) => void;
  upsertMode: (mode: CustomModeDefinition) => void;
  removeMode: (id: string) => void;
  activateMode: (mode: CustomModeDefinition | null) => void;
  setGeneratedDraft: (draft: CustomModeDraft, usage: GeneratedCustomModeUsage | null) => void;
  clearGeneratedDraft: () => void;
  clearActiveMode: () => void;
  reset: () => void;
}

const INITIAL = {
  hydrated: false,
  loading: false,
  switching: false,
  generating: false,
  error: null,
  modes: [],
  activeModeId: null,
  generatedDraft: null,
  generatedUsage: null,
};

function upserted(
  modes: readonly CustomModeDefinition[],
  mode: CustomModeDefinition,
): CustomModeDefinition[] {
  return modes.some((entry) => entry.id === mode.id)
    ? modes.map((entry) => (entry.id === mode.id ? mode : entry))
    : [...modes, mode];
}

export const useCustomModesStore = create<CustomModesState>()((set, get) => ({
  ...INITIAL,
  setLoading: (loading) => set({ loading }),
  setSwitching: (switching) => set({ switching }),
  setGenerating: (generating) => set({ generating }),
  setError: (error) => set({ error }),
  replaceModes: (modes) => {
    const { activeModeId } = get();
    set({
      hydrated: true,
      loading: false,
      error: null,
      modes: [...modes],
      activeModeId: modes.some((mode) => mode.id === activeModeId) ? activeModeId : null,
    });
  },
  upsertMode: (mode) => set({ modes: upserted(get().modes, mode) }),
  removeMode: (id) => {
    const { modes, activeModeId } = get();
    set({
      modes: modes.filter((entry) => entry.id !== id),
      activeModeId: activeModeId === id ? null : activeModeId,
    });
  },
  activateMode: (mode) =>
    set(
      mode === null
        ? { switching: false, error: null, activeModeId: null }
        : {
            switching: false,
            error: null,
            activeModeId: mode.id,
            modes: upserted(get().modes, mode),
          },
    ),
  setGeneratedDraft: (generatedDraft, generatedUsage) =>
    set({ generating: false, error: null, generatedDraft, generatedUsage }),
  clearGeneratedDraft: () => set({ generating: false, generatedDraft: null, generatedUsage: null }),
  clearActiveMode: () => set({ activeModeId: null, switching: false, error: null }),
  reset: () => set(INITIAL),
}));

/** The active mode's record, or null. */
export function activeCustomMode(state: {
  modes: readonly CustomModeDefinition[];
  activeModeId: string | null;
}): CustomModeDefinition | null {
  return state.modes.find((mode) => mode.id === state.activeModeId) ?? null;
}

registerRuntimeReset("customModes", () => useCustomModesStore.getState().reset());
