import { describe, expect, it } from "vitest";
import { extendMarkdownBlocks, readFencedBlock, splitMarkdownBlocks } from "./markdown-blocks";

describe("splitMarkdownBlocks", () => {
  it.each<[string, string, string[]]>([
    ["nothing", "", []],
    ["one paragraph", "a\nb", ["a\nb"]],
    ["blank lines stay with the block before", "a\n\n\nb\n", ["a\n\n\n", "b\n"]],
    ["a blank line inside a fence", "```ts\na\n\nb\n```\n\nc", ["```ts\na\n\nb\n```\n\n", "c"]],
    ["an unclosed fence runs to the end", "p\n\n~~~\na\n\nb", ["p\n\n", "~~~\na\n\nb"]],
    [
      "a longer fence is closed only by its kind",
      "````\n```\n\nx\n````\n\ny",
      ["````\n```\n\nx\n````\n\n", "y"],
    ],
    ["a loose list", "- a\n\n- b\n\n1. c", ["- a\n\n- b\n\n1. c"]],
    ["an item's second paragraph", "- a\n\n  more\n\nnext", ["- a\n\n  more\n\n", "next"]],
    ["a list after a paragraph", "p\n\n- a", ["p\n\n", "- a"]],
    ["a table", "| a |\n|---|\n| 1 |\n\nafter", ["| a |\n|---|\n| 1 |\n\n", "after"]],
    ["a heading", "# T\n\ntext", ["# T\n\n", "text"]],
    [
      "reference links keep the reply whole",
      "[a][x]\n\n[x]: https://e.x",
      ["[a][x]\n\n[x]: https://e.x"],
    ],
  ])("%s", (_, text, expected) => {
    const blocks = splitMarkdownBlocks(text);
    expect(blocks).toEqual(expected);
    expect(blocks.join("")).toBe(text);
  });
});

describe("extendMarkdownBlocks", () => {
  const reply = [
    "# Title\n\nIntro with *emphasis*.\n\n",
    "- one\n\n- two\n\n  more of two\n\n1. three\n\n",
    "```ts\nconst a = 1;\n\nconst b = 2;\n```\n\n",
    "    indented code\n\n    more\n\n",
    "| a |\n|---|\n| 1 |\n\n",
    "> quote\n\nLast [ref][r] line.\n\n[r]: https://example.com\n\nafter\n",
  ].join("");

  it.each([1, 2, 7])("cuts a reply arriving %i characters at a time as the whole", (step) => {
    let previous = { text: "", blocks: [] as string[] };
    for (let end = 0; end <= reply.length; end += step) {
      const text = reply.slice(0, end);
      const blocks = extendMarkdownBlocks(previous, text);
      expect(blocks, JSON.stringify(text)).toEqual(splitMarkdownBlocks(text));
      previous = { text, blocks };
    }
  });

  it("starts again for a text that does not extend the last one", () => {
    const previous = { text: "a\n\nb\n\nc", blocks: ["a\n\n", "b\n\n", "c"] };
    expect(extendMarkdownBlocks(previous, "x\n\ny")).toEqual(["x\n\n", "y"]);
  });
});

describe("readFencedBlock", () => {
  it.each([
    ["```ts\nconst a = 1;\n```\n\n", { lang: "ts", code: "const a = 1;" }],
    ["```ts:src/a.ts {1-2}  \na\n\nb\n```", { lang: "ts:src/a.ts", meta: "{1-2}", code: "a\n\nb" }],
    ["~~~py title='x.py'\n```\n~~~", { lang: "py", meta: "title='x.py'", code: "```" }],
    ["  ```sh\n   ls\n  x\n y\n  ```", { lang: "sh", code: " ls\nx\ny" }],
    ["````md\n```\n````", { lang: "md", code: "```" }],
    ["```ts\n```", { lang: "ts", code: "" }],
    ["```ts\na\n```\nafter", null],
    ["```ts\na", null],
    ["```\nno language\n```", null],
    ["```ts\\x\na\n```", null],
    ["```ts&amp;\na\n```", null],
    ["text\n```ts\na\n```", null],
    ["```ts\na\n```\n```ts\nb\n```", null],
  ])("%j -> %j", (block, expected) => {
    expect(readFencedBlock(block)).toEqual(expected);
  });
});
