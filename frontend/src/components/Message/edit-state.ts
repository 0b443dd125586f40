// The user message being edited. Kept outside the row: a resend cuts the row out of the list,
// and when the send fails the row comes back with its editor still open and the edited text.
import { create } from "zustand";

interface EditState {
  editing: { id: string; text: string; busy: boolean } | null;
  start: (id: string, text: string) => void;
  update: (text: string) => void;
  setBusy: (busy: boolean) => void;
  stop: () => void;
}

export const useEditStore = create<EditState>()((set, get) => ({
  editing: null,
  start: (id, text) => set({ editing: { id, text, busy: false } }),
  update: (text) => {
    const { editing } = get();
    if (editing !== null) set({ editing: { ...editing, text } });
  },
  setBusy: (busy) => {
    const { editing } = get();
    if (editing !== null) set({ editing: { ...editing, busy } });
  },
  stop: () => set({ editing: null }),
}));
