// What code blocks need of the page's shared code highlighter: its language names and the
// coloured tokens of a text.
import { getHighlighter, HIGHLIGHT_THEME } from "../../lib/highlighter";

export { normalizeLang } from "../../lib/highlighter";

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

/** The shared highlighter as code blocks use it. */
export async function loadCodeTokenizer(): Promise<CodeTokenizer> {
  const highlighter = await getHighlighter();
  return {
    tokens: (code, lang) =>
      highlighter.codeToTokensBase(code, {
        lang,
        theme: HIGHLIGHT_THEME,
      }),
  };
}
