// The page's real root signed in as a test user, with the workspace commands answering from an
// in-memory folder: what the sidebar and editor browser tests drive. Its gateway calls (the
// conversation history and deletions) go to the test's fake gateway.
import { App } from "../../src/App";
import type { FileEntry } from "../../src/lib/workspace-commands";
import {
  useConnectionStore,
  type ConnectionStatus,
  type RuntimeConnectionState,
} from "../../src/stores/connection-store";
import { installFrameDouble } from "./frame-double";
import type {} from "./setup";
import { renderSignedIn } from "./signed-in";

function listing(root: string, files: Record<string, string>): FileEntry[] {
  const folders = new Set<string>();
  for (const relPath of Object.keys(files)) {
    const parts = relPath.split("/");
    for (let length = 1; length < parts.length; length += 1) {
      folders.add(parts.slice(0, length).join("/"));
    }
  }
  const entry = (relPath: string, kind: FileEntry["kind"]): FileEntry => ({
    kind,
    size: kind === "file" ? new TextEncoder().encode(files[relPath]).length : null,
    path: `${root}/${relPath}`,
    relPath,
    name: relPath.slice(relPath.lastIndexOf("/") + 1),
    mtime: 0,
  });
  return [
    ...[...folders].map((relPath) => entry(relPath, "directory")),
    ...Object.keys(files).map((relPath) => entry(relPath, "file")),
  ];
}

function start(): void {
  const setup = window.__QV_WORKSPACE__ ?? {};
  const { double } = installFrameDouble(setup);
  const root = setup.workspace?.root ?? "/work/demo";
  const files = { ...setup.workspace?.files };
  const writes: { path: string; content: string }[] = [];
  const picker = [...(setup.picker ?? [])];
  // The link stays "connecting" until the test sets another state.
  double.handle("ws_connect", () => new Promise(() => undefined));
  double.handle("ws_disconnect", () => null);
  double.handle("workspace_open", () => picker.shift() ?? null);
  double.handle("workspace_list_files", () => listing(root, files));
  double.handle("workspace_read_file", (args) => {
    const path = String(args.path);
    if (!Object.hasOwn(files, path)) throw new Error("path does not exist or is not readable");
    return files[path];
  });
  double.handle("workspace_write_file", (args) => {
    const path = String(args.path);
    const content = String(args.content);
    writes.push({ path, content });
    files[path] = content;
    return null;
  });
  window.__QV_WORKSPACE_CONTROLS__ = {
    files: () => ({ ...files }),
    writes: () => [...writes],
    setConnection: ({ status, runtimeState, lastError }) => {
      const store = useConnectionStore.getState();
      if (status !== undefined) store.setStatus(status as ConnectionStatus);
      if (runtimeState !== undefined) store.setRuntimeState(runtimeState as RuntimeConnectionState);
      if (lastError !== undefined) store.setError(lastError);
    },
  };
  renderSignedIn(<App auth={null} />);
}

start();
