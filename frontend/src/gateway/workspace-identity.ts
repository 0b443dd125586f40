// How the open folder is named towards the gateway: the path for local work, and the path with
// a "desktop:" prefix as the gateway's correlation key, kept apart from other clients' keys.
import type { WorkspaceInfo } from "../types/session";

function usablePath(workspace: WorkspaceInfo | null | undefined): string | null {
  const path: unknown = workspace?.path;
  return typeof path === "string" && path !== "" ? path : null;
}

/** The gateway's workspace id of the open folder, or null without one. */
export function workspaceIdOf(workspace: WorkspaceInfo | null | undefined): string | null {
  const path = usablePath(workspace);
  return path === null ? null : `desktop:${path}`;
}

/** The open folder's absolute path, or null without one. */
export function workspacePathOf(workspace: WorkspaceInfo | null | undefined): string | null {
  return usablePath(workspace);
}
