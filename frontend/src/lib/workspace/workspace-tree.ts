// The sidebar's file tree, built from the flat workspace listing. The listing may leave out
// folders (a depth limit, an exclude rule), so every folder on an entry's path is made up when
// it is missing: a file two folders deep still sits under both of them.
import type { FileEntry } from "../workspace-commands";

export interface WorkspaceTreeNode {
  /** The relPath: unique within one listing. */
  id: string;
  relPath: string;
  name: string;
  /** The entry's full path; a made-up folder carries its relPath. */
  path: string;
  kind: "file" | "directory";
  /** The listing's entry; none for a made-up folder. */
  entry?: FileEntry;
  children: WorkspaceTreeNode[];
}

/** One row of the tree as shown: a node and how deep it sits. */
export interface VisibleTreeRow {
  node: WorkspaceTreeNode;
  depth: number;
}

function parentOf(relPath: string): string | null {
  const slash = relPath.lastIndexOf("/");
  return slash < 0 ? null : relPath.slice(0, slash);
}

function lastSegment(relPath: string): string {
  return relPath.slice(relPath.lastIndexOf("/") + 1);
}

/** Puts a node under its parent, or among the roots, replacing one of the same relPath. */
function attach(
  node: WorkspaceTreeNode,
  nodes: Map<string, WorkspaceTreeNode>,
  roots: WorkspaceTreeNode[],
): void {
  const parentPath = parentOf(node.relPath);
  const siblings = parentPath === null ? roots : nodes.get(parentPath)?.children;
  if (siblings === undefined) return;
  const index = siblings.findIndex((sibling) => sibling.relPath === node.relPath);
  if (index < 0) siblings.push(node);
  else siblings[index] = node;
}

/** Makes sure every folder above relPath exists, outermost first. */
function ensureAncestors(
  relPath: string,
  nodes: Map<string, WorkspaceTreeNode>,
  roots: WorkspaceTreeNode[],
): void {
  const segments = relPath.split("/");
  for (let length = 1; length < segments.length; length += 1) {
    const folder = segments.slice(0, length).join("/");
    if (nodes.has(folder)) continue;
    const node: WorkspaceTreeNode = {
      id: folder,
      relPath: folder,
      name: lastSegment(folder),
      path: folder,
      kind: "directory",
      children: [],
    };
    nodes.set(folder, node);
    attach(node, nodes, roots);
  }
}

function sortLevel(level: WorkspaceTreeNode[], compare: (a: string, b: string) => number): void {
  level.sort((a, b) => {
    if (a.kind !== b.kind) return a.kind === "directory" ? -1 : 1;
    return compare(a.name, b.name);
  });
  for (const node of level) sortLevel(node.children, compare);
}

/** The tree of a listing, every level ordered folders first, then by name in the locale's order. */
export function buildWorkspaceTree(
  files: readonly FileEntry[],
  compare: (a: string, b: string) => number = (a, b) => a.localeCompare(b),
): WorkspaceTreeNode[] {
  const nodes = new Map<string, WorkspaceTreeNode>();
  const roots: WorkspaceTreeNode[] = [];
  for (const entry of files) {
    if (entry.relPath === "") continue;
    ensureAncestors(entry.relPath, nodes, roots);
    const node: WorkspaceTreeNode = {
      id: entry.relPath,
      relPath: entry.relPath,
      name: entry.name,
      path: entry.path,
      kind: entry.kind,
      entry,
      // A folder made up earlier for a child keeps that child.
      children: nodes.get(entry.relPath)?.children ?? [],
    };
    nodes.set(entry.relPath, node);
    attach(node, nodes, roots);
  }
  sortLevel(roots, compare);
  return roots;
}

/** The folders shown open after a new listing: exactly those at the top level. */
export function topLevelFolders(roots: readonly WorkspaceTreeNode[]): Set<string> {
  return new Set(roots.filter((node) => node.kind === "directory").map((node) => node.relPath));
}

/** The rows to show, depth-first; a folder's children only while it is expanded. */
export function visibleTreeRows(
  roots: readonly WorkspaceTreeNode[],
  expanded: ReadonlySet<string>,
): VisibleTreeRow[] {
  const rows: VisibleTreeRow[] = [];
  const visit = (level: readonly WorkspaceTreeNode[], depth: number) => {
    for (const node of level) {
      rows.push({ node, depth });
      if (node.kind === "directory" && expanded.has(node.relPath)) visit(node.children, depth + 1);
    }
  };
  visit(roots, 0);
  return rows;
}
