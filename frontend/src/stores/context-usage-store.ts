// The gateway's latest report of how full each conversation's model context is.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

/** How full a conversation's model context is, as the gateway reports it. */
export interface ContextUsage {
  usedTokens: number;
  budgetTokens: number;
  percent: number;
  model: string;
  provider: string;
  /** "warn" and "critical" are drawn differently. */
  state: string;
  segments: { systemPrompt: number; tools: number; history: number; currentTurn: number };
  policy?: {
    totalChars?: number;
    maxRequestChars?: number;
    compactionApplied?: boolean;
    droppedSections?: string[];
  };
}

interface ContextUsageState {
  /** By conversation id (a Map: ids come from the gateway). */
  byConversation: ReadonlyMap<string, ContextUsage>;
  setForConversation: (conversationId: string, usage: ContextUsage) => void;
  reset: () => void;
}

export const useContextUsageStore = create<ContextUsageState>()((set, get) => ({
  byConversation: new Map(),
  setForConversation: (conversationId, usage) =>
    set({ byConversation: new Map(get().byConversation).set(conversationId, usage) }),
  reset: () => set({ byConversation: new Map() }),
}));

/** That conversation's latest report, or null without an id or a report. */
export function useContextUsage(conversationId: string | null | undefined): ContextUsage | null {
  return useContextUsageStore((state) =>
    conversationId ? (state.byConversation.get(conversationId) ?? null) : null,
  );
}

registerRuntimeReset("contextUsage", () => useContextUsageStore.getState().reset());
