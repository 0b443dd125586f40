import { describe, expect, it } from "vitest";
import { formatFileSize, isHtmlFileName, languageBadge, lineCount } from "./file-facts";

describe("formatFileSize", () => {
  it.each<[number | null | undefined, string]>([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [5 * 1048576 + 104858, "5.1 MB"],
    [null, "directory"],
    [undefined, "directory"],
  ])("%s bytes -> %s", (size, expected) => {
    expect(formatFileSize(size)).toBe(expected);
  });
});

describe("lineCount", () => {
  it.each<[string, number]>([
    ["", 1],
    ["one", 1],
    ["one\n", 1],
    ["one\ntwo", 2],
    ["one\ntwo\n", 2],
    ["\n", 1],
    ["\n\n", 2],
    ["a\r\nb\r\n", 2],
  ])("%j has %i line(s)", (text, expected) => {
    expect(lineCount(text)).toBe(expected);
  });
});

describe("languageBadge and isHtmlFileName", () => {
  it.each<[string, string, boolean]>([
    ["main.ts", "TS", false],
    ["Makefile", "TEXT", false],
    [".gitignore", "GITIGNORE", false],
    ["archive.tar.gz", "GZ", false],
    ["index.html", "HTML", true],
    ["PAGE.HTM", "HTM", true],
    ["notes.html.md", "MD", false],
  ])("%s -> %s, html %s", (name, badge, html) => {
    expect(languageBadge(name)).toBe(badge);
    expect(isHtmlFileName(name)).toBe(html);
  });
});
