// "Context picker": workspace files (and, with the TODO scan, TODO notes) the user picks as
// context for the next chat turn.
import { useMemo, useState } from "react";
import { fileFilterIndex, filterContextFiles } from "./context-files";
import { useContextStore } from "../../stores/context-store";
import { useSessionStore } from "../../stores/session-store";
import { useWorkspaceStore } from "../../stores/workspace-store";
import { TREE_MAX_DEPTH } from "../sidebar/Sidebar";
import { EmptyState, ErrorBox, CockpitPanel, ToneDot } from "./CockpitParts";
import { TodoContextList } from "./TodoContextList";

function WorkspaceFiles({ filter }: { filter: string }) {
  const workspaceOpen = useSessionStore((state) => state.workspace !== null);
  const files = useWorkspaceStore((state) => state.files);
  const selectedFiles = useContextStore((state) => state.selectedFiles);
  const index = useMemo(() => fileFilterIndex(files), [files]);
  const shown = useMemo(() => filterContextFiles(index, filter), [index, filter]);
  const selected = useMemo(
    () => new Set(selectedFiles.map((file) => file.relPath)),
    [selectedFiles],
  );
  if (shown.length === 0) {
    return (
      <EmptyState
        title={workspaceOpen ? "No indexed files" : "No workspace open"}
        detail="Index the workspace, then select files to send as Desktop-owned context."
      />
    );
  }
  return (
    <ul className="qv-ops-list qv-ops-picker__files">
      {shown.map((file, at) => {
        const isSelected = selected.has(file.relPath);
        // Rows are keyed by place: a new filter then rewrites the texts of the rows there,
        // which is much cheaper than replacing all eighty of them.
        return (
          <li key={at}>
            <button
              type="button"
              className="qv-ops-pick"
              aria-pressed={isSelected}
              onClick={() =>
                useContextStore
                  .getState()
                  .toggleFile({ path: file.path, relPath: file.relPath, name: file.name })
              }
            >
              <span className="qv-ops-pick__path">{file.relPath}</span>
              <ToneDot tone={isSelected ? "ready" : "idle"} />
            </button>
          </li>
        );
      })}
    </ul>
  );
}

export function ContextPickerPanel() {
  const workspacePath = useSessionStore((state) => state.workspace?.path ?? null);
  const loading = useWorkspaceStore((state) => state.loading);
  const error = useWorkspaceStore((state) => state.error);
  const selectedCount = useContextStore(
    (state) => state.selectedFiles.length + state.selectedTodos.length,
  );
  const [filter, setFilter] = useState("");
  const noWorkspace = workspacePath === null;
  return (
    <CockpitPanel title="Context picker" meta={`${selectedCount} selected`}>
      <div className="qv-ops-toolbar">
        <input
          className="qv-ops-input"
          type="search"
          placeholder="Filter workspace files"
          aria-label="Filter workspace files"
          value={filter}
          disabled={noWorkspace}
          onChange={(event) => setFilter(event.target.value)}
        />
        <button
          type="button"
          className="qv-button"
          disabled={noWorkspace || loading}
          onClick={() => {
            if (workspacePath !== null) {
              void useWorkspaceStore
                .getState()
                .refresh(workspacePath, { maxDepth: TREE_MAX_DEPTH });
            }
          }}
        >
          {loading ? "Indexing..." : "Index files"}
        </button>
        <button
          type="button"
          className="qv-button"
          disabled={selectedCount === 0}
          onClick={() => useContextStore.getState().clear()}
        >
          Clear
        </button>
      </div>
      {error !== null && <ErrorBox text={error} />}
      <h4 className="qv-ops-subtitle">Workspace files</h4>
      <WorkspaceFiles filter={filter} />
      <TodoContextList />
      <p className="qv-ops-footnote">
        Selected context is sent through the Desktop chat payload and prompt body; it does not
        depend on VSCode editor selection or open editor state.
      </p>
    </CockpitPanel>
  );
}
