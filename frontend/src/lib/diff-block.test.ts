import { describe, expect, it } from "vitest";
import { classifyDiffLine, parseDiffBlock } from "./diff-block";

describe("classifyDiffLine", () => {
  it.each([
    ["+++ b/src/a.ts", "meta"],
    ["--- a/src/a.ts", "meta"],
    ["diff --git a/x b/x", "meta"],
    ["@@ -1,3 +1,4 @@", "hunk"],
    ["+added", "add"],
    ["+", "add"],
    ["-removed", "remove"],
    ["-", "remove"],
    [" context", "context"],
    ["", "context"],
    ["diffuse", "context"],
    ["@ one at", "context"],
  ])("%j is %s", (text, kind) => {
    expect(classifyDiffLine(text)).toEqual({ kind, text });
  });
});

describe("parseDiffBlock", () => {
  it("classifies each line and drops one final line break", () => {
    const source = "+++ b\n--- a\n@@ -1 +1 @@\n+x\n-y\n z\n";
    expect(parseDiffBlock(source).map((line) => line.kind)).toEqual([
      "meta",
      "meta",
      "hunk",
      "add",
      "remove",
      "context",
    ]);
  });

  it("keeps empty lines inside and a second trailing one", () => {
    expect(parseDiffBlock("+a\n\n-b\n\n").map((line) => line.text)).toEqual(["+a", "", "-b", ""]);
    expect(parseDiffBlock("")).toEqual([]);
  });
});
