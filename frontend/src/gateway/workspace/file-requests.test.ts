import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  createNativeDouble,
  installNativeDouble,
  uninstallNativeDouble,
} from "../../lib/native/testing";
import {
  handleDesktopFileListRequest,
  handleDesktopFileReadRequest,
  pathForDesktopWorkspaceTool,
  type FileContentAnswer,
  type FileListAnswer,
  type FileRequestContext,
} from "./file-requests";

const ROOT = "/home/dev/site";

let double = createNativeDouble();
let sent: (FileListAnswer | FileContentAnswer)[] = [];
let workspace: string | null = ROOT;
const context: FileRequestContext = {
  workspacePath: () => workspace,
  send: (answer) => {
    sent.push(JSON.parse(JSON.stringify(answer)) as FileListAnswer | FileContentAnswer);
    return Promise.resolve();
  },
  newRequestId: () => "generated-id",
};
const toolCalls = () => double.calls.filter((call) => call.cmd === "exec_tool").map((c) => c.args);

beforeEach(() => {
  double = installNativeDouble(createNativeDouble());
  sent = [];
  workspace = ROOT;
});
afterEach(() => uninstallNativeDouble());

describe("pathForDesktopWorkspaceTool", () => {
  it.each([
    [undefined, "."],
    ["", "."],
    ["   ", "."],
    [".", "."],
    ["/", "."],
    [ROOT, "."],
    [`${ROOT}/`, "."],
    [` ${ROOT}\\src\\ `, "src"],
    [`${ROOT}/src/app.ts`, "src/app.ts"],
    [`${ROOT}-other/a`, `${ROOT}-other/a`],
    ["/etc/passwd", "/etc/passwd"],
    ["src//", "src"],
    ["../x", "../x"],
  ])("%j -> %j", (path, expected) => {
    expect(pathForDesktopWorkspaceTool(path, ROOT)).toBe(expected);
  });

  it("keeps a path under a root of / as it is", () => {
    expect(pathForDesktopWorkspaceTool("/a/b", "/")).toBe("/a/b");
  });
});

describe("file_list requests", () => {
  it.each([[ROOT], ["/"], [""], [undefined], ["."]])("lists the workspace for %j", async (path) => {
    double.handle("exec_tool", () => ({ success: true, result: { files: [] } }));
    await handleDesktopFileListRequest({ requestId: "r1", path }, context);
    expect(toolCalls()).toEqual([
      { workspace: ROOT, name: "list_files", args: { path: "." }, requestId: "r1" },
    ]);
    expect(sent).toEqual([
      { type: "file_list", requestId: "r1", data: { requestId: "r1", path: ".", files: [] } },
    ]);
  });

  it("maps the tool's entries and drops those without a name", async () => {
    double.handle("exec_tool", () => ({
      success: true,
      result: {
        files: [
          { name: "src", path: "src", type: "directory" },
          { name: "a.ts", path: "src/a.ts", type: "file", size: 12, lastModified: "2024-01-01" },
          { name: "b.ts", kind: "directory", size: "12", lastModified: "" },
          { name: "", path: "nameless" },
          "text",
          null,
        ],
      },
    }));
    await handleDesktopFileListRequest({ path: "src" }, context);
    expect(JSON.stringify(sent[0])).toBe(
      JSON.stringify({
        type: "file_list",
        requestId: "generated-id",
        data: {
          requestId: "generated-id",
          path: "src",
          files: [
            { name: "src", path: "src", isDirectory: true, size: null, lastModified: null },
            {
              name: "a.ts",
              path: "src/a.ts",
              isDirectory: false,
              size: 12,
              lastModified: "2024-01-01",
            },
            { name: "b.ts", path: "b.ts", isDirectory: true, size: null, lastModified: null },
          ],
        },
      }),
    );
  });

  it("answers failures with their texts", async () => {
    double.handle("exec_tool", () => ({ success: false, error: "target is not a directory" }));
    await handleDesktopFileListRequest({ requestId: "r2", path: "a.txt" }, context);
    double.handle("exec_tool", () => ({ success: false }));
    await handleDesktopFileListRequest({ requestId: "r3", path: "a.txt" }, context);
    double.handle("exec_tool", () => ({ success: true, result: { files: "none" } }));
    await handleDesktopFileListRequest({ requestId: "r4" }, context);
    workspace = null;
    await handleDesktopFileListRequest({ requestId: "r5", path: "src" }, context);
    expect(sent.map((answer) => answer.data)).toEqual([
      { requestId: "r2", path: "a.txt", files: [], error: "target is not a directory" },
      {
        requestId: "r3",
        path: "a.txt",
        files: [],
        error: "Failed to list desktop workspace files.",
      },
      { requestId: "r4", path: ".", files: [] },
      { requestId: "r5", files: [], error: "No workspace is open on the desktop." },
    ]);
    expect(toolCalls()).toHaveLength(3);
  });
});

describe("read_file requests", () => {
  it("reads through the tool and answers the text", async () => {
    double.handle("exec_tool", (args) =>
      args.name === "read_file"
        ? { success: true, result: { path: "src/a.ts", content: "let a;\n", truncated: false } }
        : { success: false },
    );
    await handleDesktopFileReadRequest({ requestId: "r1", path: `${ROOT}/src/a.ts` }, context);
    expect(toolCalls()[0]).toEqual({
      workspace: ROOT,
      name: "read_file",
      args: { path: "src/a.ts" },
      requestId: "r1",
    });
    expect(sent).toEqual([
      {
        type: "file_content",
        requestId: "r1",
        data: { requestId: "r1", path: `${ROOT}/src/a.ts`, content: "let a;\n" },
      },
    ]);
  });

  it("passes a path outside the workspace on for the tool to refuse", async () => {
    double.handle("exec_tool", () => ({ success: false, error: "path is outside the workspace" }));
    await handleDesktopFileReadRequest({ requestId: "r2", path: "/etc/passwd" }, context);
    expect(toolCalls()[0]?.args).toEqual({ path: "/etc/passwd" });
    expect(sent[0]?.data).toEqual({
      requestId: "r2",
      path: "/etc/passwd",
      content: "",
      error: "path is outside the workspace",
    });
  });

  it("answers without a tool call when the workspace or the path is missing", async () => {
    await handleDesktopFileReadRequest({ requestId: "r3" }, context);
    await handleDesktopFileReadRequest({ requestId: "r4", path: "" }, context);
    workspace = null;
    await handleDesktopFileReadRequest({ path: "a.ts" }, context);
    expect(sent).toEqual([
      {
        type: "file_content",
        requestId: "r3",
        data: { requestId: "r3", path: "", content: "", error: "Missing file path." },
      },
      {
        type: "file_content",
        requestId: "r4",
        data: { requestId: "r4", path: "", content: "", error: "Missing file path." },
      },
      {
        type: "file_content",
        requestId: "generated-id",
        data: {
          requestId: "generated-id",
          path: "a.ts",
          content: "",
          error: "No workspace is open on the desktop.",
        },
      },
    ]);
    expect(toolCalls()).toEqual([]);
  });

  it("falls back to its own texts", async () => {
    double.handle("exec_tool", () => ({ success: false, error: "" }));
    await handleDesktopFileReadRequest({ requestId: "r5", path: "a.ts" }, context);
    double.handle("exec_tool", () => ({ success: true, result: { content: 5 } }));
    await handleDesktopFileReadRequest({ requestId: "r6", path: "a.ts" }, context);
    expect(sent.map((answer) => answer.data)).toEqual([
      {
        requestId: "r5",
        path: "a.ts",
        content: "",
        error: "Failed to read desktop workspace file.",
      },
      { requestId: "r6", path: "a.ts", content: "" },
    ]);
  });
});
