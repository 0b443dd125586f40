import { describe, expect, it } from "vitest";
import {
  extractInvokedSkillSlugs,
  isValidSkillSlug,
  matchActiveSlashQuery,
  replaceSlashQuery,
  selectInstalledSkillsForPicker,
  type SkillCatalogueEntry,
} from "./skill-slugs";

describe("slash tokens", () => {
  it.each([
    ["/tdd-red-green then the rest", ["tdd-red-green"]],
    ["see path/to/file", []],
    ["/Foo and /a_b", []],
    ["/x /x /y", ["x", "y"]],
    ["line\n/review", ["review"]],
    [`/${"a".repeat(65)}`, []],
  ])("%j invokes %j", (text, slugs) => {
    expect(extractInvokedSkillSlugs(text)).toEqual(slugs);
  });

  it.each([
    ["-lead", true],
    ["a".repeat(64), true],
    ["", false],
    ["a_b", false],
    ["Abc", false],
  ])("slug %j is valid: %j", (slug, valid) => {
    expect(isValidSkillSlug(slug)).toBe(valid);
  });

  it.each([
    ["hello /re", 9, { query: "re", start: 6, end: 9 }],
    ["hello /re", 6, null],
    ["hello /re", 7, { query: "re", start: 6, end: 9 }],
    ["hello /re world", 8, { query: "re", start: 6, end: 9 }],
    ["/", 1, { query: "", start: 0, end: 1 }],
    ["a/b", 3, null],
    ["path/to", 7, null],
    ["hello /re", 0, null],
    ["hello /re", 10, null],
    ["x\n/ab", 5, { query: "ab", start: 2, end: 5 }],
  ])("%j with the caret at %i matches %j", (text, caret, expected) => {
    expect(matchActiveSlashQuery(text, caret)).toEqual(expected);
  });

  it.each([
    ["hello /re world", 8, "review", "hello /review world", 14],
    ["/re", 3, "review", "/review ", 8],
    ["a /x\tb", 4, "xyz", "a /xyz\tb", 7],
  ])("completing %j at %i with %j gives %j, caret %i", (text, caret, slug, result, at) => {
    const match = matchActiveSlashQuery(text, caret);
    if (match === null) throw new Error("no match");
    expect(replaceSlashQuery(text, match, slug)).toEqual({ text: result, caret: at });
  });
});

describe("selectInstalledSkillsForPicker", () => {
  const entry = (id: string, slug: string, name = slug): SkillCatalogueEntry => ({
    id,
    slug,
    name,
    description: `about ${slug}`,
  });
  const catalogue = [
    ...Array.from({ length: 9 }, (_, i) => entry(`r${i}`, `review-${i}`)),
    entry("p", "pdf-tools", "PDF Reviewer"),
    entry("n", "not-installed"),
  ];
  const installed = [...catalogue.map((e) => e.id).filter((id) => id !== "n")];

  it("lists at most eight, in catalogue order, installed ones only", () => {
    const items = selectInstalledSkillsForPicker(catalogue, installed, "rev");
    expect(items.map((item) => item.slug)).toEqual(
      Array.from({ length: 8 }, (_, i) => `review-${i}`),
    );
    expect(selectInstalledSkillsForPicker(catalogue, installed, "not")).toEqual([]);
  });

  it("matches a slug by its start and a name anywhere, without regard to case", () => {
    expect(
      selectInstalledSkillsForPicker(catalogue, installed, "REVIEWER").map((item) => item.slug),
    ).toEqual(["pdf-tools"]);
    expect(selectInstalledSkillsForPicker(catalogue, installed, "tools")).toEqual([]);
  });
});
