// The words a code block's header and fold bar show.

/** A block with more lines than this starts folded. */
export const FOLD_ABOVE_LINES = 24;
/** A folded block shows this many lines. */
export const FOLDED_LINES = 16;

const LANGUAGE_LABELS: Record<string, string> = {
  typescript: "TypeScript",
  tsx: "TSX",
  javascript: "JavaScript",
  jsx: "JSX",
  rust: "Rust",
  python: "Python",
  go: "Go",
  java: "Java",
  kotlin: "Kotlin",
  sql: "SQL",
  bash: "Shell",
  json: "JSON",
  yaml: "YAML",
  html: "HTML",
  css: "CSS",
  markdown: "Markdown",
  dart: "Dart",
  diff: "Diff",
  text: "Plain text",
};

/** The header's language: the label of the highlighter's language, else the fence's word. */
export function languageLabel(normalizedLang: string, lang: string | undefined): string {
  const label = LANGUAGE_LABELS[normalizedLang];
  if (label !== undefined) return label;
  return lang === undefined || lang === "" ? "Plain text" : lang;
}

/** The lines of a block's text, one final line break not counting as a line of its own. */
export function codeLines(code: string): string[] {
  return code === "" ? [] : code.replace(/\n$/, "").split("\n");
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

export const lineCountText = (count: number) => plural(count, "line");

export const showMoreText = (hidden: number) => `Show ${plural(hidden, "more line")}`;
