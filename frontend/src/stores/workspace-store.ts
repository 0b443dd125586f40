// The open workspace's file index (for the sidebar tree and the operations view) and the
// editor's tabs with their read and save rules. Nothing here is persisted; every workspace
// change and every change of the signed-in user empties it.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";
import {
  listWorkspaceFiles,
  workspaceReadFile,
  workspaceWriteFile,
  type FileEntry,
  type ListFilesOptions,
} from "../lib/workspace-commands";
import { errorMessage } from "../lib/failure-text";

export interface OpenFileState {
  entry: FileEntry;
  content: string;
  savedContent: string;
  openedAt: number;
}

interface WorkspaceData {
  workspacePath: string | null;
  files: FileEntry[];
  loading: boolean;
  error: string | null;
  openFile: OpenFileState | null;
  editorTabs: OpenFileState[];
  activeFilePath: string | null;
  fileLoading: boolean;
  fileError: string | null;
  saving: boolean;
  saveError: string | null;
}

interface WorkspaceActions {
  refresh: (workspacePath: string, options?: ListFilesOptions) => Promise<void>;
  openFileInEditor: (workspacePath: string, entry: FileEntry) => Promise<boolean>;
  updateOpenFileContent: (path: string, content: string) => void;
  saveOpenFile: (workspacePath: string, path?: string) => Promise<boolean>;
  closeEditorTab: (path: string) => void;
  selectEditorTab: (path: string) => void;
  closeFile: () => void;
  reset: () => void;
}

/** No tabs and nothing being read or saved; the file index is not part of it. */
const NO_TABS = {
  openFile: null,
  editorTabs: [],
  activeFilePath: null,
  fileLoading: false,
  fileError: null,
  saving: false,
  saveError: null,
} satisfies Partial<WorkspaceData>;

const INITIAL: WorkspaceData = {
  workspacePath: null,
  files: [],
  loading: false,
  error: null,
  ...NO_TABS,
};

/** The tabs with the one of that path changed, and the open file following when it is that tab. */
function withTab(
  state: WorkspaceData,
  path: string,
  change: (tab: OpenFileState) => OpenFileState,
): Pick<WorkspaceData, "editorTabs" | "openFile"> {
  const editorTabs = state.editorTabs.map((tab) => (tab.entry.path === path ? change(tab) : tab));
  const openFile =
    state.activeFilePath === path
      ? (editorTabs.find((tab) => tab.entry.path === path) ?? null)
      : state.openFile;
  return { editorTabs, openFile };
}

/** The last save of each file (by full path) still under way, which the next one waits for. */
const saveQueues = new Map<string, Promise<unknown>>();
let savesRunning = 0;

export const useWorkspaceStore = create<WorkspaceData & WorkspaceActions>()((set, get) => ({
  ...INITIAL,

  refresh: async (workspacePath, options = {}) => {
    if (workspacePath === "") {
      set(INITIAL);
      return;
    }
    const same = get().workspacePath === workspacePath;
    set({ workspacePath, files: same ? get().files : [], loading: true, error: null });
    try {
      const files = await listWorkspaceFiles(workspacePath, options);
      if (get().workspacePath !== workspacePath) return;
      set({ files, loading: false });
    } catch (error) {
      if (get().workspacePath !== workspacePath) return;
      set({ loading: false, error: errorMessage(error) });
    }
  },

  openFileInEditor: async (workspacePath, entry) => {
    if (workspacePath === "" || entry.kind !== "file") return false;
    const existing = get().editorTabs.find((tab) => tab.entry.path === entry.path);
    if (existing !== undefined) {
      set({ openFile: existing, activeFilePath: entry.path, fileError: null });
      return true;
    }
    const placeholder = { entry, content: "", savedContent: "", openedAt: Date.now() };
    set((state) => ({
      editorTabs: [...state.editorTabs, placeholder],
      openFile: placeholder,
      activeFilePath: entry.path,
      fileLoading: true,
      fileError: null,
      saveError: null,
    }));
    try {
      const text = await workspaceReadFile(workspacePath, entry.relPath);
      set((state) => ({
        ...withTab(state, entry.path, (tab) => ({ ...tab, content: text, savedContent: text })),
        fileLoading: false,
      }));
      return true;
    } catch (error) {
      set((state) => {
        const wasActive = state.activeFilePath === entry.path;
        return {
          editorTabs: state.editorTabs.filter((tab) => tab !== placeholder),
          fileLoading: false,
          fileError: errorMessage(error),
          ...(wasActive ? { openFile: null, activeFilePath: null } : {}),
        };
      });
      return false;
    }
  },

  updateOpenFileContent: (path, content) =>
    set((state) => withTab(state, path, (tab) => ({ ...tab, content }))),

  saveOpenFile: async (workspacePath, path) => {
    const target = path ?? get().activeFilePath;
    const tab = get().editorTabs.find((candidate) => candidate.entry.path === target);
    if (workspacePath === "" || tab === undefined) return false;
    const filePath = tab.entry.path;
    const written = tab.content;
    savesRunning += 1;
    set({ saving: true, saveError: null });
    // Saves of one file follow each other: an older text can never land after a newer one.
    const previous = saveQueues.get(filePath) ?? Promise.resolve();
    const write = previous.then(() =>
      workspaceWriteFile(workspacePath, tab.entry.relPath, written),
    );
    // The next save waits for this one whatever its outcome; the outcome is reported below.
    const queued = write.catch(() => undefined);
    saveQueues.set(filePath, queued);
    try {
      await write;
      set((state) => ({
        ...withTab(state, filePath, (current) => ({ ...current, savedContent: written })),
        saveError: null,
      }));
      return true;
    } catch (error) {
      set({ saveError: errorMessage(error) });
      return false;
    } finally {
      savesRunning -= 1;
      if (saveQueues.get(filePath) === queued) saveQueues.delete(filePath);
      set({ saving: savesRunning > 0 });
    }
  },

  closeEditorTab: (path) =>
    set((state) => {
      const editorTabs = state.editorTabs.filter((tab) => tab.entry.path !== path);
      if (state.activeFilePath !== path) return { editorTabs };
      const last = editorTabs.at(-1) ?? null;
      return {
        editorTabs,
        openFile: last,
        activeFilePath: last?.entry.path ?? null,
        fileError: null,
        saveError: null,
      };
    }),

  selectEditorTab: (path) =>
    set((state) => {
      const tab = state.editorTabs.find((candidate) => candidate.entry.path === path);
      if (tab === undefined) return {};
      return { openFile: tab, activeFilePath: path, fileError: null, saveError: null };
    }),

  closeFile: () => set(NO_TABS),

  reset: () => set(INITIAL),
}));

registerRuntimeReset("workspace", () => useWorkspaceStore.getState().reset());
