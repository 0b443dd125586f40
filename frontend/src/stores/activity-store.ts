// A flat trace of what the agent is doing in the conversation. Tool calls are recorded here as
// they start and end; the feed and the live work views read it.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export type ToolStatus = "running" | "completed" | "failed";

export interface ToolActivity {
  /** "tool:" + toolId. */
  id: string;
  kind: "tool";
  /** When the record was last built, ms since the epoch. */
  ts: number;
  conversationId: string | null;
  targetSession: string | null;
  toolId: string;
  name: string;
  argsPreview?: string;
  resultPreview?: string;
  diffData?: unknown;
  executionTimeMs?: number;
  status: ToolStatus;
  errorMessage?: string;
}

export type ActivityEntity = ToolActivity;

export interface ToolStatusUpdate {
  kind: "tool-status-update";
  toolId: string;
  status: ToolStatus;
  errorMessage?: string;
  resultPreview?: string;
  diffData?: unknown;
  executionTimeMs?: number;
}

interface ActivityState {
  items: ActivityEntity[];
  upsert: (entity: ActivityEntity) => void;
  applyToolStatusUpdate: (update: ToolStatusUpdate) => void;
  reset: () => void;
}

function applyUpdate(entity: ToolActivity, update: ToolStatusUpdate): ToolActivity {
  const next: ToolActivity = { ...entity, status: update.status };
  if (update.errorMessage === undefined) delete next.errorMessage;
  else next.errorMessage = update.errorMessage;
  if (update.resultPreview !== undefined) next.resultPreview = update.resultPreview;
  if (update.diffData !== undefined) next.diffData = update.diffData;
  if (update.executionTimeMs !== undefined) next.executionTimeMs = update.executionTimeMs;
  return next;
}

export const useActivityStore = create<ActivityState>()((set) => ({
  items: [],
  upsert: (entity) =>
    set((state) => {
      const index = state.items.findIndex((item) => item.id === entity.id);
      if (index === -1) return { items: [...state.items, entity] };
      const items = [...state.items];
      items[index] = entity;
      return { items };
    }),
  applyToolStatusUpdate: (update) =>
    set((state) => {
      const index = state.items.findIndex((item) => item.toolId === update.toolId);
      if (index === -1) return state;
      return {
        items: state.items.map((item, at) => (at === index ? applyUpdate(item, update) : item)),
      };
    }),
  reset: () => set({ items: [] }),
}));

registerRuntimeReset("activity", () => useActivityStore.getState().reset());
