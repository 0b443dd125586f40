// From a tool call's arguments (and the file as it is now) to what its card shows: the heading
// and the lines of the preview box or diff.
import { I18nProvider } from "@lingui/react";
import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { i18n } from "../../i18n/catalog";
import {
  buildToolApprovalPreview,
  PREVIEW_READ_LIMIT_BYTES,
} from "../../gateway/tools/tool-approval-preview";
import { ToolApprovalPreview } from "./ToolApprovalPreview";

const ROOT = "/home/dev/site";
const lines = (count: number, prefix = "line") =>
  Array.from({ length: count }, (_, at) => `${prefix} ${String(at + 1)}`).join("\n");

/** The files the read command finds, by workspace-relative path. */
const FILES: Record<string, string> = {
  "src/app.ts": "const a = 1;\nconst b = 2;\n",
  "notes.md": "todo todo todo",
  "old.txt": lines(50),
  "big.bin": "x".repeat(PREVIEW_READ_LIMIT_BYTES + 1),
  "wide.txt": "é".repeat(PREVIEW_READ_LIMIT_BYTES / 2 + 1),
};

async function read(workspace: string, path: string): Promise<string> {
  expect(workspace).toBe(ROOT);
  const text = FILES[path];
  if (text === undefined) throw new Error(`File not found: ${path}`);
  return Promise.resolve(text);
}

async function drawn(tool: string, args: Record<string, unknown>) {
  const preview = await buildToolApprovalPreview(tool, args, ROOT, read);
  const { container } = render(
    <I18nProvider i18n={i18n}>
      <ToolApprovalPreview preview={preview} />
    </I18nProvider>,
  );
  const heading = container.querySelector(".qv-tool-preview__heading")?.textContent ?? null;
  const box = container.querySelector(".qv-tool-preview__box, .qv-card-error-box");
  const diff = [...container.querySelectorAll(".qv-line-diff tr")].map((row) =>
    [...row.querySelectorAll("td")].map((cell) => cell.textContent).join("|"),
  );
  const body = box === null ? diff : box.textContent.split("\n");
  return { heading, body };
}

describe("tool-approval preview", () => {
  it.each<[string, string, Record<string, unknown>, string | null, string[]]>([
    [
      "a created file of 100 lines shows 80",
      "create_file",
      { path: `${ROOT}/src/new.ts`, content: lines(100) },
      "Create src/new.ts 100 lines",
      [...lines(80).split("\n"), "… [20 more lines]"],
    ],
    [
      "an empty created file",
      "create_file",
      { path: "e.txt", content: "" },
      "Create e.txt 0 lines",
      [""],
    ],
    ["a one-line file", "create_file", { path: "", content: "x" }, "Create (empty) 1 line", ["x"]],
    [
      "an update against the file as it is",
      "update_file",
      { path: "src/app.ts", content: "const a = 1;\nconst b = 3;\n" },
      "Update src/app.ts 3 → 3 lines",
      ["1|1| const a = 1;", "2|·|−const b = 2;", "·|2|+const b = 3;", "3|3| "],
    ],
    [
      "a search and replace of every match",
      "search_replace",
      { path: "notes.md", old_string: "todo", new_string: "done", replace_all: true },
      "Search / replace in notes.md 3 match(es) will all replace",
      ["1|·|−todo", "·|1|+done"],
    ],
    [
      "a search and replace of the first match",
      "search_replace",
      { path: "notes.md", oldString: "todo", newString: "done" },
      "Search / replace in notes.md 3 match — first occurrence only",
      ["1|·|−todo", "·|1|+done"],
    ],
    [
      "a delete shows 40 of the existing lines",
      "delete_file",
      { path: "old.txt" },
      `Delete old.txt ${String(lines(50).length)} bytes`,
      [...lines(40).split("\n"), "… [10 more lines]"],
    ],
    [
      "a command with its folder",
      "run_command",
      { command: lines(25, "echo"), cwd: "web" },
      "Run commandcwd: web",
      [...lines(20, "echo").split("\n"), "… [5 more lines]"],
    ],
    ["a read", "read_file", { path: "src/app.ts" }, "Read src/app.ts", []],
    ["a recursive listing", "list_files", { recursive: true }, "List . (recursive)", []],
    ["a listing", "list_files", { path: "src" }, "List src", []],
    [
      "an update of a missing file",
      "update_file",
      { path: "gone.ts", content: "x" },
      null,
      ["Preview unavailable: File not found: gone.ts"],
    ],
    [
      "a delete of a file over 2 MiB",
      "delete_file",
      { path: "big.bin" },
      null,
      ["Preview unavailable: the file is larger than 2 MiB"],
    ],
    [
      "an update of a file over 2 MiB in UTF-8 only",
      "update_file",
      { path: "wide.txt", content: "" },
      null,
      ["Preview unavailable: the file is larger than 2 MiB"],
    ],
    ["a tool without a preview", "git_status", {}, null, []],
  ])("%s", async (_case, tool, args, heading, body) => {
    const shown = await drawn(tool, args);
    expect(shown.heading?.replace(/\s+/g, " ") ?? null).toBe(heading?.replace(/\s+/g, " ") ?? null);
    expect(shown.body).toEqual(body);
  });
});
