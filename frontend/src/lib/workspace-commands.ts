// The page's wrappers of the core's workspace commands: the folder picker and the listing,
// reading and writing of files inside the open workspace.
import type { WorkspaceInfo } from "../types/session";
import { invoke } from "./native";

export interface FileEntry {
  kind: "file" | "directory";
  /** Bytes; null for folders and links. */
  size: number | null;
  /** The entry's full path. */
  path: string;
  /** Relative to the workspace root, "/"-separated. */
  relPath: string;
  name: string;
  /** Milliseconds since the epoch. */
  mtime: number;
}

export interface ListFilesOptions {
  maxDepth?: number;
  exclude?: string[];
}

/** Shows the native folder picker; null when the user cancels. */
export function openWorkspaceFolder(): Promise<WorkspaceInfo | null> {
  return invoke<WorkspaceInfo | null>("workspace_open");
}

export function listWorkspaceFiles(
  workspace: string,
  opts: ListFilesOptions = {},
): Promise<FileEntry[]> {
  return invoke<FileEntry[]>("workspace_list_files", { workspace, opts });
}

export function workspaceReadFile(workspace: string, path: string): Promise<string> {
  return invoke<string>("workspace_read_file", { workspace, path });
}

export async function workspaceWriteFile(
  workspace: string,
  path: string,
  content: string,
): Promise<void> {
  await invoke("workspace_write_file", { workspace, path, content });
}
