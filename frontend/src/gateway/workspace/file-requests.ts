// The gateway's requests to list a folder or read a file of the open workspace, answered
// straight from the agent's own tools: the core still confines every path to the workspace,
// keeps protected files out and applies the tools' limits.
import { execTool, type ToolExecResult } from "../../lib/exec-tool";

export const NO_WORKSPACE_TEXT = "No workspace is open on the desktop.";
export const MISSING_PATH_TEXT = "Missing file path.";
export const LIST_FAILED_TEXT = "Failed to list desktop workspace files.";
export const READ_FAILED_TEXT = "Failed to read desktop workspace file.";

/** One entry of a "file_list" answer. */
export interface DesktopFileEntry {
  name: string;
  path: string;
  isDirectory: boolean;
  size: number | null;
  lastModified: string | null;
}

export interface FileListAnswer {
  type: "file_list";
  requestId: string;
  data: { requestId: string; path?: string; files: DesktopFileEntry[]; error?: string };
}

export interface FileContentAnswer {
  type: "file_content";
  requestId: string;
  data: { requestId: string; path: string; content: string; error?: string };
}

/** What the handlers need of the page: the open folder, the tool runner and the gateway. */
export interface FileRequestContext {
  workspacePath: () => string | null;
  send: (answer: FileListAnswer | FileContentAnswer) => Promise<void>;
  execTool?: typeof execTool;
  newRequestId?: () => string;
}

type Fields = Readonly<Record<string, unknown>>;

function optionalText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function normalise(path: string): string {
  let normal = path.trim().replace(/\\/g, "/");
  while (normal.length > 1 && normal.endsWith("/")) normal = normal.slice(0, -1);
  return normal;
}

/**
 * The path a gateway request names, as the tools take it: "." for the workspace itself, the
 * rest of a path inside the workspace, anything else unchanged (the tools refuse what lies
 * outside).
 */
export function pathForDesktopWorkspaceTool(path: unknown, workspaceRoot: string): string {
  const requested = typeof path === "string" && path.trim() !== "" ? normalise(path) : ".";
  const root = normalise(workspaceRoot);
  if (requested === "/" || requested === root) return ".";
  if (root !== "/" && requested.startsWith(`${root}/`)) {
    return requested.slice(root.length + 1) || ".";
  }
  return requested;
}

function toDesktopEntry(value: unknown): DesktopFileEntry[] {
  if (typeof value !== "object" || value === null) return [];
  const entry = value as Fields;
  const name = optionalText(entry.name);
  if (name === undefined) return [];
  const type = entry.type ?? entry.kind;
  return [
    {
      name,
      path: optionalText(entry.path) ?? name,
      isDirectory: type === "directory",
      size: typeof entry.size === "number" ? entry.size : null,
      lastModified: optionalText(entry.lastModified) ?? null,
    },
  ];
}

function resultField(result: ToolExecResult, key: string): unknown {
  const body = result.result;
  return typeof body === "object" && body !== null ? (body as Fields)[key] : undefined;
}

function requestIdOf(fields: Fields, context: FileRequestContext): string {
  return optionalText(fields.requestId) ?? (context.newRequestId ?? (() => crypto.randomUUID()))();
}

/** Answers "file_list" and "fs:list_directory" with the folder's entries or the error. */
export async function handleDesktopFileListRequest(
  fields: Fields,
  context: FileRequestContext,
): Promise<void> {
  const requestId = requestIdOf(fields, context);
  const workspace = context.workspacePath();
  if (workspace === null) {
    await context.send({
      type: "file_list",
      requestId,
      data: { requestId, files: [], error: NO_WORKSPACE_TEXT },
    });
    return;
  }
  const path = pathForDesktopWorkspaceTool(fields.path, workspace);
  const result = await (context.execTool ?? execTool)(workspace, "list_files", { path }, requestId);
  const files = resultField(result, "files");
  await context.send({
    type: "file_list",
    requestId,
    data: result.success
      ? { requestId, path, files: Array.isArray(files) ? files.flatMap(toDesktopEntry) : [] }
      : { requestId, path, files: [], error: optionalText(result.error) ?? LIST_FAILED_TEXT },
  });
}

/** Answers "read_file", "file_read" and "fs:read_file" with the file's text or the error. */
export async function handleDesktopFileReadRequest(
  fields: Fields,
  context: FileRequestContext,
): Promise<void> {
  const requestId = requestIdOf(fields, context);
  const workspace = context.workspacePath();
  const requested = optionalText(fields.path);
  const answer = (content: string, error?: string): Promise<void> =>
    context.send({
      type: "file_content",
      requestId,
      data: {
        requestId,
        path: requested ?? "",
        content,
        ...(error === undefined ? {} : { error }),
      },
    });
  if (workspace === null || requested === undefined) {
    await answer("", workspace === null ? NO_WORKSPACE_TEXT : MISSING_PATH_TEXT);
    return;
  }
  const path = pathForDesktopWorkspaceTool(requested, workspace);
  const result = await (context.execTool ?? execTool)(workspace, "read_file", { path }, requestId);
  const content = resultField(result, "content");
  await (result.success
    ? answer(typeof content === "string" ? content : "")
    : answer("", optionalText(result.error) ?? READ_FAILED_TEXT));
}
