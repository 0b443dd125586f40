import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createNativeDouble,
  installNativeDouble,
  uninstallNativeDouble,
} from "../../lib/native/testing";
import { useSessionStore } from "../../stores/session-store";
import { CodeBlock, COPY_CONFIRMATION_MS } from "./CodeBlock";
import type { CodeToken } from "./code-tokenizer";

// The highlighter stand-in: each line one token coloured by the language, or whatever a test
// makes it do.
const tokenize = vi.fn((code: string, lang: string): CodeToken[][] =>
  code.split("\n").map((line) => [{ content: line, color: lang === "python" ? "#f00" : "#0f0" }]),
);
vi.mock("./code-tokenizer", async (original) => ({
  ...(await original<typeof import("./code-tokenizer")>()),
  loadCodeTokenizer: () => Promise.resolve({ tokens: tokenize }),
}));

const numbered = (count: number) =>
  Array.from({ length: count }, (_, at) => `line ${at + 1}`).join("\n");
const lineTexts = (container: HTMLElement) =>
  [...container.querySelectorAll(".qv-code__line")].map((line) => line.textContent.trimEnd());
const header = (container: HTMLElement) =>
  [...container.querySelectorAll(".qv-code__label, .qv-code__file, .qv-code__count")]
    .map((part) => part.textContent)
    .join("|");

let double = createNativeDouble();

/** Clicks and lets the promises the click started settle. */
const clickAndSettle = (element: HTMLElement) =>
  act(async () => {
    fireEvent.click(element);
    await Promise.resolve();
  });
beforeEach(() => {
  double = installNativeDouble(createNativeDouble());
  useSessionStore.setState({ workspace: { path: "/home/dev/site", name: "site" } });
});
afterEach(() => {
  uninstallNativeDouble();
  useSessionStore.setState({ workspace: null });
  vi.useRealTimers();
  tokenize.mockClear();
});

describe("CodeBlock header", () => {
  it.each([
    ["ts", undefined, "x", "TypeScript|1 line"],
    ["py", "app.py", "a\nb\n", "Python| · app.py|2 lines"],
    ["swift", undefined, "", "swift|0 lines"],
    ["txt", "notes.md", "n", "Plain text| · notes.md|1 line"],
    [undefined, undefined, "n", "Plain text|1 line"],
    ["sh", undefined, "ls", "Shell|1 line"],
    ["diff", undefined, "+a", "Diff|1 line"],
    ["toml", undefined, "a = 1", "Plain text|1 line"],
  ])("lang %s, file %s, code %j", (lang, filename, code, expected) => {
    const { container } = render(<CodeBlock code={code} lang={lang} filename={filename} />);
    expect(header(container)).toBe(expected);
  });
});

describe("CodeBlock folding", () => {
  it("folds a 25-line block to 16 lines and offers the 9 others", () => {
    const { container } = render(<CodeBlock code={numbered(25)} lang="ts" />);
    expect(lineTexts(container)).toHaveLength(16);
    fireEvent.click(screen.getByRole("button", { name: "Show 9 more lines" }));
    expect(lineTexts(container)).toHaveLength(25);
    fireEvent.click(screen.getByRole("button", { name: "Collapse" }));
    expect(lineTexts(container)).toHaveLength(16);
  });

  it("never folds a 24-line block", () => {
    const { container } = render(<CodeBlock code={numbered(24)} lang="ts" />);
    expect(lineTexts(container)).toHaveLength(24);
    expect(container.querySelector(".qv-code__fold")).toBeNull();
  });

  it("keeps a block that grows past 24 lines open, and unfolds one that shrinks", () => {
    const { container, rerender } = render(<CodeBlock code={numbered(10)} lang="ts" />);
    rerender(<CodeBlock code={numbered(30)} lang="ts" />);
    expect(lineTexts(container)).toHaveLength(30);
    expect(screen.getByRole("button", { name: "Collapse" })).toBeTruthy();

    const folded = render(<CodeBlock code={numbered(30)} lang="py" />);
    expect(folded.getByRole("button", { name: "Show 14 more lines" })).toBeTruthy();
    folded.rerender(<CodeBlock code={numbered(20)} lang="py" />);
    expect(lineTexts(folded.container)).toHaveLength(20);
    expect(folded.container.querySelector(".qv-code__fold")).toBeNull();
  });

  it("folds a diff block's rows the same way", () => {
    const diff = Array.from({ length: 30 }, (_, at) => `+added ${at}`).join("\n");
    const { container } = render(<CodeBlock code={diff} lang="diff" />);
    expect(lineTexts(container)).toHaveLength(16);
  });
});

describe("CodeBlock body", () => {
  it("draws the highlighter's tokens and marks only the named lines", async () => {
    const { container } = render(
      <CodeBlock code={"a\nb\nc\nd"} lang="py" highlightLines={[2, 3, 9]} />,
    );
    await waitFor(() => expect(container.querySelector("[data-highlighted=true]")).not.toBeNull());
    expect(tokenize).toHaveBeenCalledWith("a\nb\nc\nd", "python");
    const marked = [...container.querySelectorAll(".qv-code__line")].map((line) =>
      line.classList.contains("qv-code__line--marked"),
    );
    expect(marked).toEqual([false, true, true, false]);
    expect(container.querySelector<HTMLElement>(".qv-code__line span")?.style.color).toBe(
      "rgb(255, 0, 0)",
    );
  });

  it("shows the text itself, markup and all, when the highlighter fails on it", async () => {
    tokenize.mockImplementationOnce(() => {
      throw new Error("grammar exploded");
    });
    const code = `<b>bold</b> & "quoted" 'single' <script>alert(1)</script>`;
    const { container } = render(<CodeBlock code={code} lang="html" />);
    await waitFor(() => expect(tokenize).toHaveBeenCalled());
    expect(container.querySelector("[data-highlighted=false]")).not.toBeNull();
    expect(container.querySelector("b, script")).toBeNull();
    expect(lineTexts(container)).toEqual([code]);
  });

  it("does not highlight plain text", async () => {
    const { container } = render(<CodeBlock code="just words" lang="txt" />);
    await act(() => Promise.resolve());
    expect(container.querySelector("[data-highlighted=true]")).toBeNull();
  });

  it("colours each diff line by its kind", () => {
    const { container } = render(
      <CodeBlock code={"+++ b\n--- a\n@@ -1 +1 @@\n+new\n-old\n same\n"} lang="diff" />,
    );
    const kinds = [...container.querySelectorAll(".qv-code__line")].map((line) =>
      [...line.classList].find((name) => name.startsWith("qv-diff-line--"))?.slice(14),
    );
    expect(kinds).toEqual(["meta", "meta", "hunk", "add", "remove", "context"]);
  });
});

describe("CodeBlock buttons", () => {
  it("toggles wrapping", () => {
    render(<CodeBlock code="x" lang="ts" />);
    const wrap = screen.getByRole("button", { name: "Enable line wrap" });
    expect([wrap.textContent, wrap.title]).toEqual(["Wrap", "Wrap lines"]);
    fireEvent.click(wrap);
    const unwrap = screen.getByRole("button", { name: "Disable line wrap" });
    expect([unwrap.textContent, unwrap.title]).toEqual(["No wrap", "No wrap"]);
  });

  it("copies the whole text, also when folded, and confirms for a while", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    render(<CodeBlock code={numbered(30)} lang="ts" />);
    await clickAndSettle(screen.getByRole("button", { name: "Copy code" }));
    expect(writeText).toHaveBeenCalledWith(numbered(30));
    expect(screen.getByRole("button", { name: "Copied" }).textContent).toBe("Copied");
    act(() => {
      vi.advanceTimersByTime(COPY_CONFIRMATION_MS);
    });
    expect(screen.getByRole("button", { name: "Copy code" })).toBeTruthy();
  });

  it("ignores a refused clipboard", async () => {
    const writeText = vi.fn(() => Promise.reject(new Error("denied")));
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    render(<CodeBlock code="x" lang="ts" />);
    await clickAndSettle(screen.getByRole("button", { name: "Copy code" }));
    expect(screen.getByRole("button", { name: "Copy code" }).textContent).toBe("Copy");
  });

  it.each([
    ["a named file in an open workspace", "src/a.ts", true, true, true],
    ["no file name", undefined, true, true, false],
    ["no workspace", "src/a.ts", false, true, false],
    ["a fence still arriving", "src/a.ts", true, false, false],
  ])("offers apply for %s: %s", (_, filename, workspace, complete, offered) => {
    if (!workspace) useSessionStore.setState({ workspace: null });
    render(<CodeBlock code="x" lang="ts" filename={filename} complete={complete} />);
    expect(screen.queryByRole("button", { name: "Apply" }) !== null).toBe(offered);
  });

  it("applies the whole text and shows a refusal as the button's tooltip", async () => {
    double.handle("exec_tool", (args) =>
      (args.args as { path: string }).path === ".env"
        ? { success: false, error: "Quorvantel blocks write on protected files: environment file" }
        : { success: true },
    );
    render(<CodeBlock code={numbered(30)} lang="ts" filename=".env" />);
    const apply = screen.getByRole("button", { name: "Apply" });
    expect(apply.title).toBe("Write contents to .env");
    await clickAndSettle(apply);
    expect(apply.textContent).toBe("Apply failed");
    expect(apply.title).toBe("Quorvantel blocks write on protected files: environment file");
    const [call] = double.calls.filter((made) => made.cmd === "exec_tool");
    expect(call?.args.args).toMatchObject({ path: ".env", content: numbered(30) });
  });
});
