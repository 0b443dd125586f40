import { useMemo, useState } from "react";
import {
  buildWorkspaceTree,
  topLevelFolders,
  visibleTreeRows,
  type WorkspaceTreeNode,
} from "../../lib/workspace/workspace-tree";
import { useSessionStore } from "../../stores/session-store";
import { useUIStore } from "../../stores/ui-store";
import { useWorkspaceStore } from "../../stores/workspace-store";
import { Icon } from "../icons";

const INDENT_BASE_REM = 0.5;
const INDENT_STEP_REM = 0.75;

/** The open workspace's files as a tree; choosing a file opens it in the editor. */
export function WorkspaceTree() {
  const files = useWorkspaceStore((state) => state.files);
  const loading = useWorkspaceStore((state) => state.loading);
  const error = useWorkspaceStore((state) => state.error);
  const activeFilePath = useWorkspaceStore((state) => state.activeFilePath);
  const workspacePath = useSessionStore((state) => state.workspace?.path);
  const roots = useMemo(() => buildWorkspaceTree(files), [files]);
  // A new listing (or workspace) opens exactly the top-level folders again.
  const [expansion, setExpansion] = useState({
    roots,
    workspacePath,
    open: topLevelFolders(roots),
  });
  let expanded = expansion.open;
  if (expansion.roots !== roots || expansion.workspacePath !== workspacePath) {
    expanded = topLevelFolders(roots);
    setExpansion({ roots, workspacePath, open: expanded });
  }

  if (error !== null) return <p className="qv-sidebar__empty qv-sidebar__error">{error}</p>;
  if (loading && files.length === 0)
    return <p className="qv-sidebar__empty">Indexing workspace...</p>;
  if (files.length === 0) return <p className="qv-sidebar__empty">No files indexed yet.</p>;

  const choose = (node: WorkspaceTreeNode) => {
    if (node.kind === "directory") {
      const open = new Set(expanded);
      if (!open.delete(node.relPath)) open.add(node.relPath);
      setExpansion({ roots, workspacePath, open });
      return;
    }
    if (node.entry === undefined || workspacePath === undefined) return;
    useUIStore.getState().setMainView("editor");
    void useWorkspaceStore.getState().openFileInEditor(workspacePath, node.entry);
  };

  return (
    <ul className="qv-sidebar__tree" role="tree" aria-label="Workspace files">
      {visibleTreeRows(roots, expanded).map(({ node, depth }) => {
        const folder = node.kind === "directory";
        const open = folder && expanded.has(node.relPath);
        return (
          <li
            key={node.id}
            role="treeitem"
            aria-expanded={folder ? open : undefined}
            aria-selected={node.path === activeFilePath}
          >
            <button
              type="button"
              className={`qv-sidebar__tree-row${node.path === activeFilePath ? " qv-sidebar__tree-row--selected" : ""}`}
              style={{ paddingLeft: `${INDENT_BASE_REM + INDENT_STEP_REM * depth}rem` }}
              title={node.relPath}
              onClick={() => choose(node)}
            >
              {folder ? (
                <Icon
                  name={open ? "chevronDown" : "chevronRight"}
                  className="qv-sidebar__disclosure"
                />
              ) : (
                <span className="qv-sidebar__disclosure" />
              )}
              <Icon name={folder ? "folder" : "file"} />
              <span className="qv-sidebar__grow">{node.name}</span>
            </button>
          </li>
        );
      })}
    </ul>
  );
}
