import { describe, expect, it } from "vitest";
import { commandRunStatus, normalizeToolResult, normalizeWorkspaceToolArgs } from "./tool-results";

describe("path rewriting", () => {
  it.each([
    ["/Users/me/proj/", "/Users/me/proj/src/a.ts", "src/a.ts"],
    ["/Users/me/proj", "/Users/me/proj", "."],
    ["/Users/me/proj", "/Users/me/proj/", "."],
    ["/Users/me/proj", "  /Users/me/proj/src  ", "src"],
    ["/Users/me/proj", "/tmp/x", "/tmp/x"],
    ["/Users/me/proj", "/Users/me/project/a", "/Users/me/project/a"],
    ["/Users/me/proj", "src/a.ts", "src/a.ts"],
    ["/Users/me/proj", "   ", ""],
    ["C:\\work\\proj\\", "C:\\work\\proj\\src\\a.ts", "src/a.ts"],
    ["/Users/me/proj", "..\\other\\a.ts", "..\\other\\a.ts"],
    ["", " /a/b ", "/a/b"],
    ["/", "/etc/hosts", "/etc/hosts"],
  ])("in %s, %j reaches the core as %j", (root, path, expected) => {
    expect(normalizeWorkspaceToolArgs({ path }, root)).toEqual({ path: expected });
  });

  it("rewrites every path key and leaves the other arguments", () => {
    const root = "/w";
    expect(
      normalizeWorkspaceToolArgs(
        {
          sourcePath: "/w/a",
          destinationPath: "/w/b",
          workingDir: "/w/sub",
          cwd: "/w",
          command: "cat /w/a",
          working_dir: "/w/c",
          path: 3,
        },
        root,
      ),
    ).toEqual({
      sourcePath: "a",
      destinationPath: "b",
      workingDir: "sub",
      cwd: ".",
      command: "cat /w/a",
      working_dir: "/w/c",
      path: 3,
    });
  });
});

describe("result reduction", () => {
  it.each([
    [
      "read_file",
      { path: "a.txt", content: "héllo😀", lineCount: 1, truncated: false },
      { success: true, path: "a.txt", content: "héllo😀", size: 7 },
    ],
    ["read_file", { content: 5 }, { success: true, path: "" }],
    ["read_file", "not an object", { success: true, path: "" }],
    [
      "get_file_info",
      { path: "a", name: "a", type: "file", size: 3, readonly: "no", modified: "2026", extra: 1 },
      { success: true, path: "a", name: "a", type: "file", size: 3, modified: "2026" },
    ],
    ["file_exists", {}, { success: true, path: "", exists: false }],
    ["list_files", { files: "x" }, { success: true, path: ".", files: [] }],
    ["search_in_files", { matches: [{ line: 1 }] }, { success: true, matches: [{ line: 1 }] }],
    ["search_replace", { path: "a" }, { success: true, path: "a", replacements: 0 }],
    ["update_file", { path: "a", size: Infinity }, { success: true, path: "a" }],
    [
      "move_file",
      { sourcePath: "a", destinationPath: "b", size: 1 },
      { success: true, sourcePath: "a", destinationPath: "b", size: 1 },
    ],
    [
      "execute_command",
      {
        command: "ls",
        exitCode: 0,
        stdout: "x",
        stderr: "",
        stdoutTruncated: false,
        stderrTruncated: false,
        timedOut: false,
        cancelled: false,
        durationMs: 12,
      },
      {
        success: true,
        exitCode: 0,
        stdout: "x",
        stderr: "",
        stdoutTruncated: false,
        stderrTruncated: false,
        timedOut: false,
        cancelled: false,
        durationMs: 12,
      },
    ],
    ["run_command", { exitCode: null, stdout: "" }, { success: true, stdout: "" }],
    [
      "git_status",
      { status: " M a", branch: null, ahead: 1, behind: 0, isGitRepository: true },
      { success: true, status: " M a", ahead: 1, behind: 0, isGitRepository: true },
    ],
    ["git_diff", {}, { success: true, diff: "" }],
    ["git_add", { files: ["a"] }, { success: true, files: ["a"] }],
    [
      "git_commit",
      { commitHash: "abc", summary: "1 file" },
      { success: true, commitHash: "abc", summary: "1 file" },
    ],
    ["git_push", { stdout: "ok", stderr: "" }, { success: true, stdout: "ok", stderr: "" }],
    ["mystery_tool", { anything: 1 }, { anything: 1 }],
    ["mystery_tool", "raw", "raw"],
  ])("%s: %j -> %j", (tool, result, reduced) => {
    expect(normalizeToolResult(tool, result)).toEqual(reduced);
  });
});

describe("command run status", () => {
  it.each([
    [{ cancelled: true, timedOut: true }, true, undefined, "cancelled"],
    [{ timedOut: true }, false, "command timed out on desktop", "timed_out"],
    [{}, false, "command cancelled on desktop", "cancelled"],
    [{}, false, "Operation CANCELED by user", "cancelled"],
    [{}, false, "Operation aborted", "failed"],
    [{}, false, "Cancellation requested", "cancelled"],
    [{}, false, "command denied on desktop: sudo", "failed"],
    [{}, true, undefined, "completed"],
    [{ exitCode: 0 }, true, undefined, "completed"],
    [{ exitCode: 2 }, true, undefined, "failed"],
  ])("%j, success %s, error %j -> %s", (result, success, error, status) => {
    expect(commandRunStatus(result, success, error)).toBe(status);
  });
});
