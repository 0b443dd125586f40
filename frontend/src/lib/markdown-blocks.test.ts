import { describe, expect, it } from "vitest";
import { splitMarkdownBlocks } from "./markdown-blocks";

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
