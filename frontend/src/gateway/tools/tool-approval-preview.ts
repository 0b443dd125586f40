// What a tool call waiting for the user's yes will do, in a form the conversation's card can
// draw: the text a file is created with, the file's lines before and after an edit, the command
// to run. Edits and deletes are shown against the file as it is now, read through the workspace
// read command; a file that cannot be read, or is too large to diff in the page, gives a reason
// instead of a preview.
import type { ToolApprovalPreview } from "../../lib/timeline-types";
import { workspaceReadFile } from "../../lib/workspace-commands";
import { commandOf, firstText, isCommandTool, normalizeWorkspaceToolArgs } from "./tool-results";
import { errorMessage } from "../../lib/failure-text";

/** Larger files are not read into the page for a preview. */
export const PREVIEW_READ_LIMIT_BYTES = 2 * 1024 * 1024;

export type ReadWorkspaceFile = (workspace: string, path: string) => Promise<string>;

/** 0 for an empty text, else the number of lines separated by "\n". */
export function lineCount(text: string): number {
  return text === "" ? 0 : text.split("\n").length;
}

/** Non-overlapping occurrences from the start, as the replacement counts them. */
export function countOccurrences(text: string, needle: string): number {
  if (needle === "") return 0;
  let count = 0;
  for (let at = text.indexOf(needle); at !== -1; at = text.indexOf(needle, at + needle.length)) {
    count += 1;
  }
  return count;
}

/** The text's size in UTF-8 bytes. */
export function utf8Size(text: string): number {
  return new TextEncoder().encode(text).length;
}

function tooLarge(text: string): boolean {
  // A UTF-16 unit is one to three UTF-8 bytes: the encoding is needed only in between.
  if (text.length > PREVIEW_READ_LIMIT_BYTES) return true;
  return text.length * 3 > PREVIEW_READ_LIMIT_BYTES && utf8Size(text) > PREVIEW_READ_LIMIT_BYTES;
}

async function currentText(read: ReadWorkspaceFile, workspace: string, path: string) {
  const text = await read(workspace, path);
  if (tooLarge(text)) throw new Error("the file is larger than 2 MiB");
  return text;
}

const textArg = (args: Record<string, unknown>, keys: string[]) => firstText(args, keys) ?? "";

async function previewOf(
  tool: string,
  args: Record<string, unknown>,
  workspace: string,
  read: ReadWorkspaceFile,
): Promise<ToolApprovalPreview> {
  const path = textArg(args, ["path"]);
  switch (tool) {
    case "create_file": {
      const content = textArg(args, ["content"]);
      return { kind: "create", path, content, lineCount: lineCount(content) };
    }
    case "update_file":
      return {
        kind: "update",
        path,
        before: await currentText(read, workspace, path),
        after: textArg(args, ["content"]),
      };
    case "search_replace": {
      const oldString = textArg(args, ["old_string", "oldString"]);
      const text = await currentText(read, workspace, path);
      return {
        kind: "search-replace",
        path,
        oldString,
        newString: textArg(args, ["new_string", "newString"]),
        occurrences: countOccurrences(text, oldString),
        replaceAll: args.replace_all === true || args.replaceAll === true,
      };
    }
    case "delete_file": {
      const existing = await currentText(read, workspace, path);
      return { kind: "delete", path, size: utf8Size(existing), existing };
    }
    case "read_file":
      return { kind: "read", path };
    case "list_files":
      return { kind: "list", path: path === "" ? "." : path, recursive: args.recursive === true };
  }
  if (!isCommandTool(tool)) return { kind: "none" };
  const cwd = firstText(args, ["cwd", "workingDir", "working_dir"], true);
  return { kind: "command", command: commandOf(args), ...(cwd === undefined ? {} : { cwd }) };
}

/** The preview of a tool call in the workspace; never rejects. */
export async function buildToolApprovalPreview(
  tool: string,
  args: Record<string, unknown>,
  workspace: string,
  read: ReadWorkspaceFile = workspaceReadFile,
): Promise<ToolApprovalPreview> {
  try {
    return await previewOf(tool, normalizeWorkspaceToolArgs(args, workspace), workspace, read);
  } catch (error) {
    return { kind: "error", reason: errorMessage(error) };
  }
}
