// The context picker's file list: indexed workspace files whose relative path holds the filter.
import type { FileEntry } from "../../lib/workspace-commands";

export const SHOWN_CONTEXT_FILES = 80;

/** The files of an index with their lower-cased relative paths, made once per listing. */
export interface FileFilterIndex {
  files: FileEntry[];
  lowered: string[];
}

export function fileFilterIndex(entries: readonly FileEntry[]): FileFilterIndex {
  const files = entries.filter((entry) => entry.kind === "file");
  return { files, lowered: files.map((file) => file.relPath.toLowerCase()) };
}

/** The first 80 files, in index order, whose path holds the trimmed filter; blanks match all. */
export function filterContextFiles(index: FileFilterIndex, filter: string): FileEntry[] {
  const wanted = filter.trim().toLowerCase();
  if (wanted === "") return index.files.slice(0, SHOWN_CONTEXT_FILES);
  const shown: FileEntry[] = [];
  index.lowered.every((path, at) => {
    const file = index.files[at];
    if (file !== undefined && path.includes(wanted)) shown.push(file);
    return shown.length < SHOWN_CONTEXT_FILES;
  });
  return shown;
}
