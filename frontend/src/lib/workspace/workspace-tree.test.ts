import { describe, expect, it } from "vitest";
import type { FileEntry } from "../workspace-commands";
import {
  buildWorkspaceTree,
  topLevelFolders,
  visibleTreeRows,
  type WorkspaceTreeNode,
} from "./workspace-tree";

const ROOT = "/home/u/app";

function entry(relPath: string, kind: FileEntry["kind"] = "file"): FileEntry {
  return {
    kind,
    size: kind === "file" ? 10 : null,
    path: `${ROOT}/${relPath}`,
    relPath,
    name: relPath.slice(relPath.lastIndexOf("/") + 1),
    mtime: 0,
  };
}

/** The tree as nested [name, kind, made-up?] lines, indented by depth. */
function outline(nodes: readonly WorkspaceTreeNode[], depth = 0): string[] {
  return nodes.flatMap((node) => [
    `${"  ".repeat(depth)}${node.name}${node.kind === "directory" ? "/" : ""}${node.entry ? "" : " (made up)"}`,
    ...outline(node.children, depth + 1),
  ]);
}

describe("buildWorkspaceTree", () => {
  it.each<[string, FileEntry[], string[]]>([
    [
      "makes up every missing folder on a file's path",
      [entry("a/b/deep.txt")],
      ["a/ (made up)", "  b/ (made up)", "    deep.txt"],
    ],
    [
      "a listed folder after its child takes the made-up node's place and keeps the child",
      [entry("src/main.ts"), entry("src", "directory")],
      ["src/", "  main.ts"],
    ],
    [
      "a listed folder before its child gets the child",
      [entry("src", "directory"), entry("src/main.ts")],
      ["src/", "  main.ts"],
    ],
    [
      "folders come first, then names in the locale's order (not code-unit order)",
      [entry("b.txt"), entry("Zeta", "directory"), entry("a.txt"), entry("src", "directory")],
      ["src/", "Zeta/", "a.txt", "b.txt"],
    ],
    [
      "every level is ordered",
      [entry("lib/z.ts"), entry("lib/util/x.ts"), entry("lib/a.ts")],
      ["lib/ (made up)", "  util/ (made up)", "    x.ts", "  a.ts", "  z.ts"],
    ],
    ["a repeated entry is not doubled", [entry("x.md"), entry("x.md")], ["x.md"]],
    ["an empty listing has no roots", [], []],
  ])("%s", (_name, files, expected) => {
    expect(outline(buildWorkspaceTree(files))).toEqual(expected);
  });

  it("gives a made-up folder its relPath as path and the listing's path otherwise", () => {
    const [folder] = buildWorkspaceTree([entry("docs/guide.md")]);
    expect(folder).toMatchObject({ id: "docs", relPath: "docs", path: "docs", name: "docs" });
    expect(folder?.children[0]).toMatchObject({
      id: "docs/guide.md",
      path: `${ROOT}/docs/guide.md`,
    });
  });
});

describe("expansion and visible rows", () => {
  it("opens only the top-level folders, so a deep file's inner folder starts collapsed", () => {
    const roots = buildWorkspaceTree([entry("a/b/deep.txt"), entry("readme.md")]);
    const expanded = topLevelFolders(roots);
    expect([...expanded]).toEqual(["a"]);
    expect(
      visibleTreeRows(roots, expanded).map(({ node, depth }) => [node.relPath, depth]),
    ).toEqual([
      ["a", 0],
      ["a/b", 1],
      ["readme.md", 0],
    ]);
  });

  it("shows a folder's children only while it and every folder above it are expanded", () => {
    const roots = buildWorkspaceTree([entry("a/b/deep.txt")]);
    const rows = (open: string[]) =>
      visibleTreeRows(roots, new Set(open)).map((row) => row.node.id);
    expect(rows([])).toEqual(["a"]);
    expect(rows(["a", "a/b"])).toEqual(["a", "a/b", "a/b/deep.txt"]);
    expect(rows(["a/b"])).toEqual(["a"]);
  });
});
