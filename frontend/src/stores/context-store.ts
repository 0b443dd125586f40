// The workspace files and TODO notes the user picked as context for the next turns, plans,
// flows and background agents, in pick order.
import { create } from "zustand";
import type { DesktopSelectedContext, SelectedContextFile } from "../lib/outgoing-messages";
import { registerRuntimeReset } from "./runtime-reset";

export type SelectedWorkspaceFile = SelectedContextFile;

/** A TODO scan item, kept whole as picked; these are the fields the pick reads. */
export interface SelectedWorkspaceTodo {
  fileUri: string;
  relativePath?: string;
  line: number;
  text: string;
  type: "TODO" | "FIXME" | "HACK" | "NOTE";
  riskLevel?: string;
  riskScore?: number;
}

/** A TODO note's identity: its relative path (else its file URI), line and type. */
export function todoKey(todo: SelectedWorkspaceTodo): string {
  return `${todo.relativePath ?? todo.fileUri}:${todo.line}:${todo.type}`;
}

interface ContextState {
  selectedFiles: SelectedWorkspaceFile[];
  selectedTodos: SelectedWorkspaceTodo[];
  toggleFile: (file: SelectedWorkspaceFile) => void;
  toggleTodo: (todo: SelectedWorkspaceTodo) => void;
  clear: () => void;
  /** The pick as a request carries it; none when nothing is picked. */
  toPayload: () => DesktopSelectedContext | null;
}

function toggled<T>(list: readonly T[], item: T, key: (entry: T) => string): T[] {
  const wanted = key(item);
  return list.some((entry) => key(entry) === wanted)
    ? list.filter((entry) => key(entry) !== wanted)
    : [...list, item];
}

export const useContextStore = create<ContextState>()((set, get) => ({
  selectedFiles: [],
  selectedTodos: [],
  toggleFile: (file) =>
    set({ selectedFiles: toggled(get().selectedFiles, file, (entry) => entry.relPath) }),
  toggleTodo: (todo) => set({ selectedTodos: toggled(get().selectedTodos, todo, todoKey) }),
  clear: () => set({ selectedFiles: [], selectedTodos: [] }),
  toPayload: () => {
    const { selectedFiles, selectedTodos } = get();
    if (selectedFiles.length === 0 && selectedTodos.length === 0) return null;
    return { source: "desktop_context_picker", files: selectedFiles, todos: selectedTodos };
  },
}));

registerRuntimeReset("context", () => useContextStore.getState().clear());
