// The workspace's TODO snapshot: the last scan or gateway list, the gateway's categories, and
// the fixes the gateway runs for single items.
import { create } from "zustand";
import type { TodoItem } from "../lib/todos/todo-items";
import type { TodoScanSummary } from "../lib/workspace-commands";
import { registerRuntimeReset } from "./runtime-reset";

interface TodoState {
  workspaceId: string | null;
  items: TodoItem[];
  summary: TodoScanSummary | null;
  categories: Record<string, TodoItem[]>;
  /** A local scan is running. */
  scanning: boolean;
  /** The scan is on its way to the gateway. */
  syncing: boolean;
  error: string | null;
  /** The conversation in which the gateway runs the current fix. */
  activeFixConversationId: string | null;
  /** Items with a fix requested or running; no duplicates. */
  fixingTodoIds: string[];
  setScanning: (scanning: boolean) => void;
  setSyncing: (syncing: boolean) => void;
  setError: (error: string | null) => void;
  /** Replaces the list; both flags clear, the error stays. */
  replaceAll: (
    workspaceId: string | null,
    items: TodoItem[],
    summary: TodoScanSummary | null,
  ) => void;
  setCategories: (workspaceId: string | null, categories: Record<string, TodoItem[]>) => void;
  startFix: (todoId: string, conversationId: string | null) => void;
  /** Ends the given item's fix, or every fix without an item; the conversation only if it is the active one. */
  completeFix: (todoId: string | null, conversationId: string | null) => void;
  reset: () => void;
}

const INITIAL = {
  workspaceId: null,
  items: [],
  summary: null,
  categories: {},
  scanning: false,
  syncing: false,
  error: null,
  activeFixConversationId: null,
  fixingTodoIds: [],
};

export const useTodoStore = create<TodoState>()((set, get) => ({
  ...INITIAL,
  setScanning: (scanning) => set({ scanning }),
  setSyncing: (syncing) => set({ syncing }),
  setError: (error) => set({ error }),
  replaceAll: (workspaceId, items, summary) =>
    set({ workspaceId, items, summary, scanning: false, syncing: false }),
  setCategories: (workspaceId, categories) => set({ workspaceId, categories, syncing: false }),
  startFix: (todoId, conversationId) => {
    const { fixingTodoIds, activeFixConversationId } = get();
    set({
      activeFixConversationId: conversationId ?? activeFixConversationId,
      fixingTodoIds: fixingTodoIds.includes(todoId) ? fixingTodoIds : [...fixingTodoIds, todoId],
    });
  },
  completeFix: (todoId, conversationId) => {
    const { fixingTodoIds, activeFixConversationId } = get();
    set({
      activeFixConversationId:
        conversationId !== null && conversationId === activeFixConversationId
          ? null
          : activeFixConversationId,
      fixingTodoIds: todoId === null ? [] : fixingTodoIds.filter((id) => id !== todoId),
    });
  },
  reset: () => set(INITIAL),
}));

registerRuntimeReset("todo", () => useTodoStore.getState().reset());
