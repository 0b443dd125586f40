import { describe, expect, it } from "vitest";
import { MAX_HIGHLIGHT_LINE, parseFenceMeta, readCodeFenceProps } from "./code-fence-meta";

describe("parseFenceMeta", () => {
  it.each([
    [undefined, undefined, { lang: "text" }],
    ["", "", { lang: "text" }],
    ["ts", undefined, { lang: "ts" }],
    ["TS", undefined, { lang: "ts" }],
    ["ts:src/foo.ts", undefined, { lang: "ts", filename: "src/foo.ts" }],
    [" ts : src/foo.ts ", undefined, { lang: "ts", filename: "src/foo.ts" }],
    ["ts:", undefined, { lang: "ts" }],
    // A colon in first place is no separator.
    [":a.ts", undefined, { lang: ":a.ts" }],
    ["ts", "src/foo.ts", { lang: "ts", filename: "src/foo.ts" }],
    ["ts", 'title="src/foo.ts"', { lang: "ts", filename: "src/foo.ts" }],
    ["ts", "title = 'src/foo.ts'", { lang: "ts", filename: "src/foo.ts" }],
    ["ts", "{1,3-5}", { lang: "ts", highlightLines: [1, 3, 4, 5] }],
    ["ts:src/foo.ts", "{2-4}", { lang: "ts", filename: "src/foo.ts", highlightLines: [2, 3, 4] }],
    // The title wins over the colon form.
    ["ts:src/a.ts", 'title="b.ts"', { lang: "ts", filename: "b.ts" }],
    ["py", "{3-1, 2}", { lang: "py", highlightLines: [2] }],
    ["py", "{2 - 4, 3, 3}", { lang: "py", highlightLines: [2, 3, 4] }],
    ["py", "{a}", { lang: "py" }],
    ["py", "{2,x}", { lang: "py" }],
    ["py", "{}", { lang: "py" }],
    ["py", "{0, 2,, 5-}", { lang: "py", highlightLines: [2] }],
    ["txt", "notes.md", { lang: "txt", filename: "notes.md" }],
    ["ts", "{2} src/x.ts", { lang: "ts", filename: "src/x.ts", highlightLines: [2] }],
    ["ts", "win\\path", { lang: "ts", filename: "win\\path" }],
    // Rest that is no single path-like token names no file.
    ["ts", "showLineNumbers", { lang: "ts" }],
    ["ts", "a.ts b.ts", { lang: "ts" }],
    ["ts", 'title=""', { lang: "ts" }],
  ])("%j %j -> %j", (rawLang, rawMeta, expected) => {
    expect(parseFenceMeta(rawLang, rawMeta)).toEqual(expected);
  });

  it("ignores lines of a huge range above the limit", () => {
    const { highlightLines } = parseFenceMeta("ts", "{1-999999999, 2000000000}");
    expect(highlightLines).toHaveLength(MAX_HIGHLIGHT_LINE);
    expect(highlightLines?.at(-1)).toBe(MAX_HIGHLIGHT_LINE);
    expect(parseFenceMeta("ts", "{999999990-999999999}")).toEqual({ lang: "ts" });
  });
});

describe("readCodeFenceProps", () => {
  it.each([
    [{ className: "language-ts" }, { rawLang: "ts" }],
    [{ className: "language-ts:src/a.ts" }, { rawLang: "ts:src/a.ts" }],
    [{ className: "hljs language-py extra" }, { rawLang: "py" }],
    [{ className: "plain" }, {}],
    [{}, {}],
    [
      { className: "language-ts", node: { data: { meta: "{1}" } } },
      { rawLang: "ts", rawMeta: "{1}" },
    ],
    [
      { className: "language-ts", metastring: "a.ts" },
      { rawLang: "ts", rawMeta: "a.ts" },
    ],
    [
      { className: "language-ts", metastring: "a.ts", node: { data: { meta: "b.ts" } } },
      { rawLang: "ts", rawMeta: "b.ts" },
    ],
  ])("%j -> %j", (props, expected) => {
    expect(readCodeFenceProps(props)).toEqual(expected);
  });
});
