// What code blocks need of the page's shared code highlighter: its language names and the
// coloured tokens of a text.

export interface CodeToken {
  content: string;
  color?: string;
  /** Bit flags: 1 italic, 2 bold, 4 underline, 8 strike-through. */
  fontStyle?: number;
}

export interface CodeTokenizer {
  /** The tokens of each line of code; throws for a text the highlighter cannot take. */
  tokens: (code: string, lang: string) => CodeToken[][];
}

// PROVISIONAL until the page's shared highlighter lands: no highlighter, every block plain.
const LANGUAGES = new Set([
  ...["typescript", "tsx", "javascript", "jsx", "rust", "python", "go", "java", "kotlin"],
  ...["sql", "bash", "json", "yaml", "html", "css", "markdown", "dart", "swift"],
]);
const ALIASES: Record<string, string> = {
  ts: "typescript",
  js: "javascript",
  py: "python",
  sh: "bash",
  shell: "bash",
};

/** The highlighter's name for a fence language, or "text". */
export function normalizeLang(lang?: string): string {
  const name = (lang ?? "").toLowerCase();
  const known = ALIASES[name] ?? name;
  return LANGUAGES.has(known) ? known : "text";
}

export const loadCodeTokenizer = (): Promise<CodeTokenizer> =>
  Promise.reject(new Error("no code highlighter on this page yet"));
