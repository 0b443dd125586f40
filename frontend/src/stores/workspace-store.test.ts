import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FileEntry } from "../lib/workspace-commands";
import {
  installNativeDouble,
  uninstallNativeDouble,
  type NativeDouble,
} from "../lib/native/testing";
import { useWorkspaceStore } from "./workspace-store";

const file = (name: string): FileEntry => ({
  kind: "file",
  size: 1,
  path: `/w/${name}`,
  relPath: name,
  name,
  mtime: 0,
});

let double: NativeDouble;
const store = () => useWorkspaceStore.getState();
const pending = new Map<string, (value: unknown) => void>();

beforeEach(() => {
  double = installNativeDouble();
  store().reset();
  pending.clear();
});
afterEach(() => uninstallNativeDouble());

/** Commands answer only when the test releases them, keyed by their path argument. */
function holdCommand(cmd: string, key: (args: Record<string, unknown>) => string) {
  double.handle(cmd, (args) => new Promise((resolve) => pending.set(key(args), resolve)));
}

describe("file index", () => {
  it("keeps the list while refreshing the same folder, empties it for another, drops late answers", async () => {
    holdCommand("workspace_list_files", (args) => String(args.workspace));
    const first = store().refresh("/a");
    await vi.waitFor(() => expect(pending.has("/a")).toBe(true));
    pending.get("/a")?.([file("x")]);
    await first;
    void store().refresh("/a", { maxDepth: 8 });
    expect(store()).toMatchObject({ files: [file("x")], loading: true });
    expect(double.calls.at(-1)?.args).toEqual({ workspace: "/a", opts: { maxDepth: 8 } });
    const late = store().refresh("/a");
    void store().refresh("/b");
    expect(store().files).toEqual([]);
    pending.get("/a")?.([file("stale")]);
    await late;
    expect(store()).toMatchObject({ workspacePath: "/b", files: [], loading: true });
  });
});

describe("editor tabs", () => {
  it("reads a file once, removes a tab whose read failed, activates the last tab on close", async () => {
    let reads = 0;
    double.handle("workspace_read_file", (args) => {
      reads += 1;
      if (args.path === "bad") throw new Error("path does not exist or is not readable");
      return `text of ${String(args.path)}`;
    });
    expect(await store().openFileInEditor("/w", file("a"))).toBe(true);
    expect(await store().openFileInEditor("/w", file("b"))).toBe(true);
    expect(await store().openFileInEditor("/w", file("c"))).toBe(true);
    expect(await store().openFileInEditor("/w", file("a"))).toBe(true);
    expect(reads).toBe(3);
    expect(await store().openFileInEditor("/w", file("bad"))).toBe(false);
    expect(store()).toMatchObject({
      activeFilePath: null,
      openFile: null,
      fileError: "path does not exist or is not readable",
    });
    expect(store().editorTabs.map((tab) => tab.entry.name)).toEqual(["a", "b", "c"]);
    store().selectEditorTab("/w/a");
    store().closeEditorTab("/w/a");
    expect(store().activeFilePath).toBe("/w/c");
  });

  it("edits made while saving stay dirty", async () => {
    double.handle("workspace_read_file", () => "one");
    holdCommand("workspace_write_file", (args) => String(args.content));
    await store().openFileInEditor("/w", file("a"));
    store().updateOpenFileContent("/w/a", "two");
    const saving = store().saveOpenFile("/w");
    store().updateOpenFileContent("/w/a", "three");
    await vi.waitFor(() => expect(pending.has("two")).toBe(true));
    pending.get("two")?.(null);
    expect(await saving).toBe(true);
    expect(store().openFile).toMatchObject({ content: "three", savedContent: "two" });
  });

  it("writes overlapping saves of one file in order and shows saving until the last is done", async () => {
    double.handle("workspace_read_file", () => "one");
    holdCommand("workspace_write_file", (args) => String(args.content));
    await store().openFileInEditor("/w", file("a"));
    store().updateOpenFileContent("/w/a", "two");
    const first = store().saveOpenFile("/w");
    store().updateOpenFileContent("/w/a", "three");
    const second = store().saveOpenFile("/w");
    await vi.waitFor(() => expect(pending.has("two")).toBe(true));
    // The newer text is not written while the older write is still under way.
    expect(pending.has("three")).toBe(false);
    pending.get("two")?.(null);
    expect(await first).toBe(true);
    expect(store().saving).toBe(true);
    await vi.waitFor(() => expect(pending.has("three")).toBe(true));
    pending.get("three")?.(null);
    expect(await second).toBe(true);
    expect(store().saving).toBe(false);
    expect(store().openFile).toMatchObject({ content: "three", savedContent: "three" });
    const written = double.calls.filter((call) => call.cmd === "workspace_write_file");
    expect(written.map((call) => call.args.content)).toEqual(["two", "three"]);
  });

  it("still writes the next save of a file after one failed", async () => {
    double.handle("workspace_read_file", () => "one");
    let attempt = 0;
    double.handle("workspace_write_file", () => {
      attempt += 1;
      if (attempt === 1) throw new Error("disk full");
      return null;
    });
    await store().openFileInEditor("/w", file("a"));
    store().updateOpenFileContent("/w/a", "two");
    const [failed, saved] = await Promise.all([
      store().saveOpenFile("/w"),
      store().saveOpenFile("/w"),
    ]);
    expect([failed, saved]).toEqual([false, true]);
    expect(store().openFile).toMatchObject({ savedContent: "two" });
    expect(store().saveError).toBeNull();
  });
});
