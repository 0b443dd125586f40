import { describe, expect, it } from "vitest";
import { completeUnfinishedEnd } from "./markdown-repair";

describe("completeUnfinishedEnd", () => {
  it.each([
    ["```ts\nconst a", "```ts\nconst a\n```"],
    ["```ts\nconst a\n", "```ts\nconst a\n```"],
    ["```", "```\n```"],
    ["```ts\nx\n``", "```ts\nx\n```"],
    ["~~~\nx\n  ~", "~~~\nx\n~~~"],
    ["```\nx\n~~", "```\nx\n~~\n```"],
    ["~~~\ncode", "~~~\ncode\n~~~"],
    // The outer fence is longer: the inner one does not close it.
    ["````md\n```\ninner\n```\n", "````md\n```\ninner\n```\n````"],
    ["text\n```py\n**x", "text\n```py\n**x\n```"],
  ])("closes the open fence of %j", (text, expected) => {
    expect(completeUnfinishedEnd(text)).toEqual({ text: expected, fenceClosedByRepair: true });
  });

  it.each([
    ["some **bold", "some **bold**"],
    ["some *it", "some *it*"],
    ["a _b", "a _b_"],
    ["***both", "***both***"],
    ["**bold *both", "**bold *both***"],
    ["~~gone", "~~gone~~"],
    ["~one", "~one~"],
    ["use `code", "use `code`"],
    ["use ``a ` b", "use ``a ` b``"],
    ["use `a*b", "use `a*b`"],
    ["`done` **x", "`done` **x**"],
    ["**a** and *b* and `c`", "**a** and *b* and `c`"],
    ["see [docs](https://ex", "see [docs](https://ex)"],
    ["**see [docs](https://a_b", "**see [docs](https://a_b)**"],
    ["**bold\nstill the same paragraph", "**bold\nstill the same paragraph**"],
    ["- item\n- **two", "- item\n- **two**"],
    ["```ts\nx\n```\nafter *it", "```ts\nx\n```\nafter *it*"],
    // Held back: markers that may still become something else.
    ["Hello **", "Hello "],
    ["para\n-", "para\n"],
    ["- a\n- b\n*", "- a\n- b\n"],
    ["text ``", "text "],
    // Nothing to complete.
    ["```ts\nx\n```", "```ts\nx\n```"],
    ["- **one\n- two", "- **one\n- two"],
    ["snake_case_name", "snake_case_name"],
    ["2 * 3 = 6", "2 * 3 = 6"],
    ["\\*not emphasis", "\\*not emphasis"],
    ["rule\n\n---", "rule\n\n---"],
    ["[just brackets", "[just brackets"],
    ["line\n", "line\n"],
    ["", ""],
  ])("%j -> %j", (text, expected) => {
    expect(completeUnfinishedEnd(text)).toEqual({ text: expected, fenceClosedByRepair: false });
  });
});
