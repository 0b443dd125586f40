import { afterEach, describe, expect, it, vi } from "vitest";
import { getHighlighter, HIGHLIGHT_LANGUAGES, HIGHLIGHT_THEME, normalizeLang } from "./highlighter";

describe("normalizeLang", () => {
  it.each<[string | null | undefined, string]>([
    [undefined, "text"],
    [null, "text"],
    ["", "text"],
    ["TypeScript", "typescript"],
    ["tsx", "tsx"],
    ["ts", "typescript"],
    ["JS", "javascript"],
    ["py", "python"],
    ["sh", "bash"],
    ["shell", "bash"],
    ["swift", "swift"],
    ["c++", "text"],
    ["toString", "text"],
  ])("%s -> %s", (language, expected) => {
    expect(normalizeLang(language)).toBe(expected);
  });
});

describe("getHighlighter", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("is one shared highlighter with the theme and every language, without WebAssembly", async () => {
    // The page's content security policy allows no WebAssembly: the highlighter must not need it.
    vi.stubGlobal("WebAssembly", undefined);
    const [first, second] = await Promise.all([getHighlighter(), getHighlighter()]);
    expect(first).toBe(second);
    expect(first.getLoadedThemes()).toEqual([HIGHLIGHT_THEME]);
    expect([...first.getLoadedLanguages()].sort()).toEqual(
      expect.arrayContaining([...HIGHLIGHT_LANGUAGES].sort()),
    );
    for (const lang of HIGHLIGHT_LANGUAGES) {
      const html = first.codeToHtml("x = 1", { lang, theme: HIGHLIGHT_THEME });
      expect(html, lang).toContain("github-dark-dimmed");
    }
  }, 20_000);
});
