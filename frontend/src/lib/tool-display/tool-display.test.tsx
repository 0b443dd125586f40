import { msg } from "@lingui/core/macro";
import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { i18n } from "../../i18n/catalog";
import { formatPlanStepDescription } from "./plan-step-description";
import {
  parseToolArgsPreview,
  prettyToolPayload,
  toolDisplay,
  type ToolRunStatus,
} from "./tool-display";
import { humanizeToolActivity, summarizeCommand, type ToolArgs } from "./tool-humanize";
import { iconForTool } from "./tool-icons";
import { dangerReason, riskLevel } from "./tool-risk";

describe("summarizeCommand", () => {
  it.each([
    [undefined, "terminal command"],
    ["", "terminal command"],
    ["cd /repo && pwd && npm test", "npm test"],
    ["cd /repo&&npm run build && echo done", "npm run build"],
    ["echo hi", "echo hi"],
    ["  ls -la  ", "ls -la"],
    ["x".repeat(60), `${"x".repeat(49)}…`],
  ])("%j -> %j", (command, summary) => {
    expect(summarizeCommand(command)).toBe(summary);
  });
});

describe("humanizeToolActivity", () => {
  it.each<[string, ToolArgs, string, string | null]>([
    ["read_file", { path: "src/app/main.ts" }, "Read", "main.ts"],
    ["get_file_info", { file_path: "C:\\repo\\a.txt" }, "Read", "a.txt"],
    ["read_file", {}, "Read", null],
    ["list_files", { path: "src/" }, "Scan", "src/"],
    ["list_files", {}, "Scan", "workspace"],
    ["search_in_files", { pattern: "a".repeat(40) }, "Search", `"${"a".repeat(29)}…"`],
    ["search_in_files", {}, "Search", null],
    ["git_status", { path: "x" }, "Check git", null],
    ["git_diff", {}, "Review changes", null],
    ["create_file", { filePath: "docs/new.md" }, "Create", "new.md"],
    ["insert_at_line", { path: "a/b.ts" }, "Edit", "b.ts"],
    ["search_replace", { path: "a/b.ts" }, "Replace in", "b.ts"],
    ["delete_file", { path: "old.txt" }, "Delete", "old.txt"],
    ["copy_file", { sourcePath: "a/x.ts", destination_path: "b/y.ts" }, "Copy", "x.ts → y.ts"],
    ["move_file", { sourcePath: "a/x.ts" }, "Move", null],
    ["create_directory", { path: "src/new/" }, "New folder", "new"],
    ["delete_directory", { path: "tmp" }, "Delete folder", "tmp"],
    ["git_add", { files: ["a.ts", 3, "b.ts"] }, "Stage", "a.ts, b.ts"],
    ["git_add", { files: [] }, "Stage", null],
    ["git_commit", { message: "m".repeat(45) }, "Commit", `${"m".repeat(39)}…`],
    ["git_pull", {}, "Pull", "current branch"],
    ["git_push", { remote: "origin", branch: "main" }, "Push", "origin/main"],
    ["git_push", { branch: "main" }, "Push", "main"],
    ["git_push", {}, "Push", "to remote"],
    ["run_terminal_command", { cmd: "cd /r && npm test" }, "Run", "npm test"],
    ["execute_command", {}, "Run", "terminal command"],
    ["browser_navigate", { url: "x" }, "browser_navigate", null],
  ])("%s %j -> %s %s", (tool, args, verb, subject) => {
    expect(humanizeToolActivity(tool, args)).toEqual({ verb, subject });
  });
});

describe("toolDisplay", () => {
  it.each<[string, ToolArgs | undefined, ToolRunStatus | undefined, Record<string, string>]>([
    [
      "read_file",
      { path: "src/main.ts" },
      "running",
      { title: "Reading main.ts", detail: "File: src/main.ts", target: "src/main.ts" },
    ],
    [
      "read_file",
      {},
      "completed",
      { title: "Read a file", detail: "File details are not available yet." },
    ],
    [
      "list_files",
      { path: "." },
      "completed",
      {
        title: "Scanned the current folder",
        detail: "Folder: the current folder",
        target: "the current folder",
      },
    ],
    [
      "list_files",
      { cwd: "src/lib" },
      "pending",
      { title: "Scanning lib", detail: "Folder: src/lib", target: "src/lib" },
    ],
    [
      "search_in_files",
      { query: "TODO" },
      "completed",
      {
        title: "Searched project files",
        detail: "Query: TODO",
        rawLabel: "Parameters",
        rawValue: '{\n  "query": "TODO"\n}',
      },
    ],
    ["create_file", {}, "running", { title: "Creating a file" }],
    [
      "write_file",
      { path: "a/b.ts" },
      "completed",
      { title: "Updated b.ts", detail: "File: a/b.ts", target: "a/b.ts" },
    ],
    [
      "delete_file",
      { path: "x.txt" },
      "approved",
      { title: "Deleting x.txt", detail: "File: x.txt", target: "x.txt" },
    ],
    ["create_directory", {}, "running", { title: "Creating folder" }],
    [
      "delete_directory",
      { path: "a/tmp" },
      "completed",
      { title: "Deleted folder tmp", detail: "Folder: a/tmp", target: "a/tmp" },
    ],
    [
      "execute_command",
      {},
      "running",
      { title: "Running a terminal command", detail: "Command details are not available yet." },
    ],
    [
      "run_command",
      { command: "cd /r && pnpm run vitest" },
      "running",
      {
        title: "Running tests",
        detail: "pnpm run vitest",
        rawLabel: "Command",
        rawValue: "cd /r && pnpm run vitest",
      },
    ],
    ["run_command", { command: "npx tsc --noEmit" }, "completed", { title: "TypeScript checked" }],
    ["run_command", { command: "npm run lint" }, "running", { title: "Checking lint rules" }],
    [
      "run_command",
      { command: "git status | grep M" },
      "running",
      { title: "Inspecting project files" },
    ],
    ["run_command", { command: "  echo hi" }, "completed", { title: "Terminal output checked" }],
    ["run_command", { command: "git status" }, "running", { title: "Checking git status" }],
    [
      "run_command",
      { command: "git diff --stat" },
      "completed",
      { title: "Local changes reviewed" },
    ],
    ["run_command", { command: "make" }, "completed", { title: "Terminal command completed" }],
    [
      "run_command",
      { command: "test -f x && npm ci" },
      "running",
      { title: "Running a terminal command" },
    ],
    [
      "browser_navigate",
      { url: "https://a" },
      undefined,
      { title: "browser navigate", rawLabel: "Parameters" },
    ],
    ["browser_navigate", undefined, "completed", { title: "browser navigate" }],
    [
      "read_file",
      { path: "a" },
      "failed",
      {
        title: "Tool failed: read_file",
        detail: "The tool returned an error.",
        rawLabel: "Parameters",
      },
    ],
  ])("%s %j %s", (tool, args, status, expected) => {
    expect(toolDisplay(tool, args, status)).toMatchObject(expected);
  });

  it("adds no parameters without arguments, and no details without a path", () => {
    expect(toolDisplay("browser_navigate", {}, "completed")).toEqual({ title: "browser navigate" });
    expect(toolDisplay("create_file", {})).toEqual({ title: "Creating a file" });
  });

  it("follows the language active at each call", () => {
    i18n.load("tr", { [msg({ message: "Reading {name}" }).id]: "{name} okunuyor" });
    i18n.activate("tr");
    try {
      expect(toolDisplay("read_file", { path: "a/b.ts" }).title).toBe("b.ts okunuyor");
    } finally {
      i18n.activate("en");
    }
    expect(toolDisplay("read_file", { path: "a/b.ts" }).title).toBe("Reading b.ts");
  });

  it("shows a failure's own message", () => {
    expect(toolDisplay("x", undefined, "failed", "disk full")).toEqual({
      title: "Tool failed: x",
      detail: "disk full",
    });
  });
});

describe("payload helpers", () => {
  it.each([
    [undefined, undefined],
    ["", undefined],
    ["[1]", undefined],
    ["not json", undefined],
    ['{"a":1}', { a: 1 }],
  ])("parseToolArgsPreview(%j)", (text, args) => {
    expect(parseToolArgsPreview(text)).toEqual(args);
  });

  it("keeps text, indents the rest and cuts long payloads", () => {
    expect(prettyToolPayload(undefined)).toBeUndefined();
    expect(prettyToolPayload("plain")).toBe("plain");
    expect(prettyToolPayload({ a: [1] })).toBe('{\n  "a": [\n    1\n  ]\n}');
    const cut = prettyToolPayload("x".repeat(5_000));
    expect(cut).toBe(`${"x".repeat(1_197)}...`);
    const circular: Record<string, unknown> = {};
    circular.self = circular;
    expect(prettyToolPayload(circular)).toBe("[object Object]");
  });
});

describe("risk", () => {
  it.each<[string, ToolArgs, string, string | null]>([
    ["update_file", { path: ".env.local" }, "danger", "Touches .env"],
    ["update_file", { path: "src/env.ts" }, "moderate", null],
    ["read_file", { path: "/etc/hosts" }, "danger", "Touches /etc"],
    ["list_files", { path: "src" }, "safe", null],
    ["git_push", { force: true }, "danger", "Force-pushes to remote"],
    ["git_push", {}, "moderate", null],
    ["run_command", { command: "sudo rm -rf /" }, "danger", "Runs rm -rf"],
    ["run_command", { command: "npm test" }, "moderate", null],
  ])("%s %j is %s", (tool, args, level, reason) => {
    expect(riskLevel(tool, args)).toBe(level);
    expect(dangerReason(tool, args)).toBe(reason);
  });
});

describe("formatPlanStepDescription", () => {
  it.each([
    ["  Update   the\n cache  ", "Update the cache"],
    ["", ""],
    [
      "<tool_call>read_file<arg_key>path</arg_key><arg_value>src/main.ts</arg_value></tool_call>",
      "Read main.ts",
    ],
    [
      "<TOOL_CALL>run_command <arg_key>command</arg_key><arg_value>cd /r && npm test</tool_call>",
      "Run npm test",
    ],
    ["<tool_call>read_file<arg_value>docs/a.md", "Read a.md"],
    ["<tool_call>git_status</tool_call>", "Check git"],
    ["Do it <tool_call> <b>now</b>", "Do it now"],
  ])("%j -> %j", (description, text) => {
    expect(formatPlanStepDescription(description)).toBe(text);
  });
});

describe("iconForTool", () => {
  it.each([
    ["create_file", "FilePlusIcon"],
    ["search_replace", "FilePenIcon"],
    ["delete_directory", "FileTrashIcon"],
    ["file_exists", "FileReadIcon"],
    ["create_directory", "FolderTreeIcon"],
    ["search_in_files", "SearchIcon"],
    ["run_terminal_command", "TerminalIcon"],
    ["git_anything", "GitBranchIcon"],
    ["mcp:tool", "WrenchIcon"],
  ])("%s draws %s", (tool, icon) => {
    const { container } = render(<>{iconForTool(tool, { className: "x" })}</>);
    const svg = container.querySelector("svg");
    expect(svg?.dataset.icon).toBe(icon);
    expect(svg?.getAttribute("class")).toBe("x");
    expect(svg?.getAttribute("aria-hidden")).toBe("true");
  });
});
