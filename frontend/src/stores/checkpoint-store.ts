// The file checkpoints the gateway keeps for the open workspace, in arrival order.
import { create } from "zustand";
import type { CheckpointEntry } from "../lib/checkpoints/checkpoint-entry";
import { registerRuntimeReset } from "./runtime-reset";

interface CheckpointState {
  checkpoints: CheckpointEntry[];
  /** Adds a new id; a known one takes the fields the entry carries and keeps the others. */
  upsert: (entry: CheckpointEntry) => void;
  replaceAll: (entries: CheckpointEntry[]) => void;
  remove: (id: string) => void;
  /** Marks a known entry reverted at `at` (ms); an unknown id changes nothing. */
  markReverted: (id: string, at: number) => void;
  reset: () => void;
}

export const useCheckpointStore = create<CheckpointState>()((set, get) => ({
  checkpoints: [],
  upsert: (entry) => {
    const list = get().checkpoints;
    const index = list.findIndex((stored) => stored.id === entry.id);
    if (index === -1) {
      set({ checkpoints: [...list, entry] });
      return;
    }
    set({
      checkpoints: list.map((stored, at) => (at === index ? { ...stored, ...entry } : stored)),
    });
  },
  replaceAll: (entries) => set({ checkpoints: [...entries] }),
  remove: (id) => set({ checkpoints: get().checkpoints.filter((entry) => entry.id !== id) }),
  markReverted: (id, at) => {
    const list = get().checkpoints;
    if (!list.some((entry) => entry.id === id)) return;
    set({
      checkpoints: list.map((entry) =>
        entry.id === id ? { ...entry, reverted: true, revertedAt: at } : entry,
      ),
    });
  },
  reset: () => set({ checkpoints: [] }),
}));

registerRuntimeReset("checkpoint", () => useCheckpointStore.getState().reset());
