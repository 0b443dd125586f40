// The coloured tokens of a code block's lines. Until the shared highlighter is ready, or when
// it fails, a block has no tokens and shows its plain text.
import { useEffect, useMemo, useState } from "react";
import { loadCodeTokenizer, type CodeToken, type CodeTokenizer } from "./code-tokenizer";

let ready: CodeTokenizer | null = null;
let loading: Promise<CodeTokenizer> | null = null;

/** The shared tokenizer once loaded; a failed load is not tried again. */
function useTokenizer(): CodeTokenizer | null {
  const [tokenizer, setTokenizer] = useState(ready);
  useEffect(() => {
    if (tokenizer !== null) return;
    let current = true;
    loading ??= loadCodeTokenizer().then((loaded) => (ready = loaded));
    loading.then(
      (loaded) => current && setTokenizer(loaded),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [tokenizer]);
  return tokenizer;
}

/** The tokens of each line of code in the language, or null for plain text. */
export function useCodeTokens(code: string, lang: string): CodeToken[][] | null {
  const tokenizer = useTokenizer();
  return useMemo(() => {
    if (tokenizer === null || lang === "text") return null;
    try {
      return tokenizer.tokens(code, lang);
    } catch {
      // One block the highlighter cannot take shows its plain text.
      return null;
    }
  }, [tokenizer, code, lang]);
}
