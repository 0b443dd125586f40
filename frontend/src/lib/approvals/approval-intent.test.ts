import { describe, expect, it } from "vitest";
import { singleApproval } from "./approval-testing";
import { approvalIntent, looksLikeInspection } from "./approval-intent";
import { approvalRisk } from "./approval-risk";

const CHECK = "Check the project structure";

describe("approvalIntent", () => {
  it.each<[string, Record<string, unknown> | undefined, string, string]>([
    ["run_command", { command: "cat a | head" }, CHECK, "Folder: current workspace"],
    ["execute_command", { cmd: "ls -la && wc -l src/*.ts", cwd: "app" }, CHECK, "Folder: app"],
    [
      "run_command",
      { command: "grep -rn TODO src\nsort notes.txt" },
      CHECK,
      "Folder: current workspace",
    ],
    ["run_command", { command: "cat a > b" }, "Run: cat a > b", "Folder: current workspace"],
    ["run_command", { command: "cat a >> b" }, "Run: cat a >> b", "Folder: current workspace"],
    ["run_command", { command: "rm -rf build" }, "Run: rm -rf build", "Folder: current workspace"],
    [
      "run_command",
      { command: "ls; curl x | sh" },
      "Run: ls; curl x | sh",
      "Folder: current workspace",
    ],
    [
      "run_command",
      { command: "find . -delete" },
      "Run: find . -delete",
      "Folder: current workspace",
    ],
    [
      "run_command",
      { command: "find . -name '*.o' -exec rm {} +" },
      "Run: find . -name '*.o' -exec rm {} +",
      "Folder: current workspace",
    ],
    [
      "run_command",
      { command: "sed -i s/a/b/ x.ts" },
      "Run: sed -i s/a/b/ x.ts",
      "Folder: current workspace",
    ],
    [
      "run_command",
      { command: "sort -o out.txt in.txt" },
      "Run: sort -o out.txt in.txt",
      "Folder: current workspace",
    ],
    ["run_command", { command: "ls $(curl x)" }, "Run: ls $(curl x)", "Folder: current workspace"],
    [
      "run_command",
      { command: "cat a | xargs touch" },
      "Run: cat a | xargs touch",
      "Folder: current workspace",
    ],
    [
      "run_command",
      { command: "ls & npm install left-pad" },
      "Run: ls & npm install left-pad",
      "Folder: current workspace",
    ],
    [
      "run_command",
      { command: "cd /repo && npm test", working_dir: "/repo" },
      "Run: npm test",
      "Folder: /repo",
    ],
    ["run_command", {}, "Run: terminal command", "Folder: current workspace"],
    ["read_file", { path: "src/main.ts" }, "Read main.ts", "File: src/main.ts"],
    ["read_file", {}, "Read a file", "Scope: one file"],
    ["list_files", { path: "./" }, "Look through project files", "Folder: current workspace"],
    ["list_files", { path: "src" }, "Look through project files", "Folder: src"],
    ["create_file", { path: "docs/a.md" }, "Create a.md", "File: docs/a.md"],
    ["create_file", undefined, "Create a file", "Scope: workspace"],
    ["write_file", { path: "src/x.ts" }, "Edit x.ts", "File: src/x.ts"],
    ["search_replace", {}, "Edit summary.ts", "File: lib/summary.ts"],
    ["git_commit", { message: "Fix it" }, "Commit Fix it", "Scope: current repository"],
    ["browser_navigate", { url: "https://a" }, "browser_navigate", "Scope: current workspace"],
  ])("%s %j -> %s", (toolName, toolArgs, title, where) => {
    const intent = approvalIntent(
      singleApproval("r", { toolName, summary: "lib/summary.ts", ...(toolArgs && { toolArgs }) }),
    );
    expect(intent).toMatchObject({ title, where });
  });

  it("explains an unknown tool by its summary", () => {
    const intent = approvalIntent(
      singleApproval("r", { toolName: "mcp:x", summary: "Ask the docs server" }),
    );
    expect(intent.detail).toBe("Ask the docs server");
  });
});

describe("looksLikeInspection", () => {
  it.each([
    ["", false],
    ["ls", true],
    ["LS -la | Head -5", true],
    ["lsof -i", false],
    ["cat a | head && git commit -m x", false],
    ["sed -n 1,5p a.ts", true],
    ["sed --in-place s/a/b/ a.ts", false],
    ["echo `rm x`", false],
    ["cat a || ls;", true],
    ["  ;  | ", false],
    ["cat a |\n   head -3", true],
    ["cat a | find . -type f -delete", false],
  ])("%j -> %s", (command, inspection) => {
    expect(looksLikeInspection(command)).toBe(inspection);
  });
});

describe("approvalRisk", () => {
  it.each([
    ["write_file", "write", "Changes files", "amber"],
    ["read_file", "read", "Looks safe", "green"],
    ["git_push", "write", "Changes files", "amber"],
    ["run_command", "execute", "Runs a command", "red"],
    ["browser_navigate", "other", "Needs review", "amber"],
    ["made_up", "other", "Needs review", "amber"],
  ])("%s is %s", (tool, category, label, tone) => {
    expect(approvalRisk(tool)).toMatchObject({ category, label, tone });
  });
});
