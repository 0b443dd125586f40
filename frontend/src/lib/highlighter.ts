// The one code highlighter of the page (code blocks of chat messages), made on first use and
// shared. It uses Shiki's JavaScript regular-expression engine: the page's content security
// policy allows no WebAssembly compilation.
import { createHighlighterCore, type HighlighterCore } from "shiki/core";
import { createJavaScriptRegexEngine } from "shiki/engine/javascript";

export const HIGHLIGHT_THEME = "github-dark-dimmed";

export const HIGHLIGHT_LANGUAGES = [
  "typescript",
  "tsx",
  "javascript",
  "jsx",
  "rust",
  "python",
  "go",
  "java",
  "kotlin",
  "sql",
  "bash",
  "json",
  "yaml",
  "html",
  "css",
  "markdown",
  "dart",
  "swift",
] as const;

export type HighlightLanguage = (typeof HIGHLIGHT_LANGUAGES)[number] | "text";

const ALIASES: Readonly<Record<string, HighlightLanguage>> = {
  ts: "typescript",
  js: "javascript",
  py: "python",
  sh: "bash",
  shell: "bash",
};

const KNOWN: ReadonlySet<string> = new Set(HIGHLIGHT_LANGUAGES);

/** The highlighter's name for a code block's language, "text" for none or an unknown one. */
export function normalizeLang(language: string | null | undefined): HighlightLanguage {
  if (language === null || language === undefined || language === "") return "text";
  const lower = language.toLowerCase();
  if (KNOWN.has(lower)) return lower as HighlightLanguage;
  return Object.hasOwn(ALIASES, lower) ? (ALIASES[lower] ?? "text") : "text";
}

let shared: Promise<HighlighterCore> | null = null;

/** The shared highlighter; a failed start is not kept, so a later call tries again. */
export function getHighlighter(): Promise<HighlighterCore> {
  shared ??= createHighlighterCore({
    themes: [import("shiki/themes/github-dark-dimmed.mjs")],
    langs: [
      import("shiki/langs/typescript.mjs"),
      import("shiki/langs/tsx.mjs"),
      import("shiki/langs/javascript.mjs"),
      import("shiki/langs/jsx.mjs"),
      import("shiki/langs/rust.mjs"),
      import("shiki/langs/python.mjs"),
      import("shiki/langs/go.mjs"),
      import("shiki/langs/java.mjs"),
      import("shiki/langs/kotlin.mjs"),
      import("shiki/langs/sql.mjs"),
      import("shiki/langs/bash.mjs"),
      import("shiki/langs/json.mjs"),
      import("shiki/langs/yaml.mjs"),
      import("shiki/langs/html.mjs"),
      import("shiki/langs/css.mjs"),
      import("shiki/langs/markdown.mjs"),
      import("shiki/langs/dart.mjs"),
      import("shiki/langs/swift.mjs"),
    ],
    engine: createJavaScriptRegexEngine(),
  }).catch((error: unknown) => {
    shared = null;
    throw error;
  });
  return shared;
}
