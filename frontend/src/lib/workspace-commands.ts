// The page's wrappers of the core's workspace commands: the folder picker, the listing, reading
// and writing of files inside the open workspace, and the TODO scan.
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

export type TodoMarker = "TODO" | "FIXME" | "HACK" | "NOTE";

/** One comment the scanner found, as the core answers it. */
export interface TodoScanItem {
  text: string;
  fileUri: string;
  line: number;
  type: TodoMarker;
  relativePath?: string;
  column?: number | null;
  sourceLine?: string;
  assignee?: string | null;
  language?: string | null;
  /** RFC 3339. */
  lastModifiedAt?: string;
  ageDays?: number;
  freshness?: "fresh" | "recent" | "aging" | "stale";
  /** 0 to 100. */
  riskScore?: number;
  riskLevel?: "low" | "medium" | "high" | "critical";
}

export interface TodoScanSummary {
  total: number;
  scannedFiles: number;
  matchedFiles: number;
  durationMs: number;
  /** RFC 3339. */
  lastScanAt: string;
  byType: Record<string, number>;
  byAssignee: Record<string, number>;
  highRiskCount: number;
  staleCount: number;
}

export interface TodoScanResult {
  todos: TodoScanItem[];
  summary: TodoScanSummary;
}

/** Scans the workspace's text files for TODO, FIXME, HACK and NOTE comments, scored by risk. */
export function workspaceScanTodos(workspace: string): Promise<TodoScanResult> {
  return invoke<TodoScanResult>("workspace_scan_todos", { workspace });
}
