// The user's custom chat modes as the gateway lists them, the active one, and a generated mode
// draft waiting for confirmation.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

/** What a mode and a generated draft of one have in common. */
export interface CustomModeDraft {
  name: string;
  icon: string;
  description: string;
  systemPrompt: string;
  allowedTools: string[];
  deniedTools: string[];
  autoApprove: string[];
  preferredModel?: string;
  temperature?: number;
  maxTokens?: number;
  isPublic: boolean;
}

export interface CustomMode extends CustomModeDraft {
  id: string;
  createdBy?: string;
  isBuiltIn: boolean;
}

export interface GenerationUsage {
  inputTokens: number;
  outputTokens: number;
  costCents: number;
}

interface CustomModesState {
  modes: CustomMode[];
  activeMode: CustomMode | null;
  generatedDraft: CustomModeDraft | null;
  generatedUsage: GenerationUsage | null;
  loading: boolean;
  switching: boolean;
  generating: boolean;
  error: string | null;
  replaceModes: (modes: CustomMode[]) => void;
  upsertMode: (mode: CustomMode) => void;
  removeMode: (id: string) => void;
  activateMode: (mode: CustomMode | null) => void;
  setGeneratedDraft: (draft: CustomModeDraft, usage: GenerationUsage | null) => void;
  clearGeneratedDraft: () => void;
  setLoading: (value: boolean) => void;
  setSwitching: (value: boolean) => void;
  setGenerating: (value: boolean) => void;
  setError: (error: string | null) => void;
  reset: () => void;
}

const INITIAL = {
  modes: [],
  activeMode: null,
  generatedDraft: null,
  generatedUsage: null,
  loading: false,
  switching: false,
  generating: false,
  error: null,
};

export const useCustomModesStore = create<CustomModesState>()((set, get) => ({
  ...INITIAL,
  replaceModes: (modes) => set({ modes: [...modes], loading: false }),
  upsertMode: (mode) => {
    const { modes } = get();
    const known = modes.some((entry) => entry.id === mode.id);
    set({
      modes: known ? modes.map((entry) => (entry.id === mode.id ? mode : entry)) : [...modes, mode],
    });
  },
  removeMode: (id) => {
    const { modes, activeMode } = get();
    set({
      modes: modes.filter((entry) => entry.id !== id),
      ...(activeMode?.id === id ? { activeMode: null } : {}),
    });
  },
  activateMode: (activeMode) => set({ activeMode, switching: false }),
  setGeneratedDraft: (generatedDraft, generatedUsage) =>
    set({ generatedDraft, generatedUsage, generating: false }),
  clearGeneratedDraft: () => set({ generatedDraft: null, generatedUsage: null, generating: false }),
  setLoading: (loading) => set({ loading }),
  setSwitching: (switching) => set({ switching }),
  setGenerating: (generating) => set({ generating }),
  setError: (error) => set({ error }),
  reset: () => set(INITIAL),
}));

registerRuntimeReset("customModes", () => useCustomModesStore.getState().reset());
