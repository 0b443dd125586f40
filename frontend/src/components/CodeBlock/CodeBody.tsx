// The lines of a code block: highlighter tokens drawn as elements (never as an HTML string), or
// the plain text; a diff fence's lines coloured by kind.
import { memo, type CSSProperties, type ReactNode } from "react";
import { parseDiffBlock } from "../../lib/diff-block";
import type { CodeToken } from "./code-tokenizer";
import { useCodeTokens } from "./use-code-tokens";

export const sameLines = (a?: readonly number[], b?: readonly number[]) =>
  (a ?? []).join() === (b ?? []).join();

function tokenStyle({ color, fontStyle: flags = 0 }: CodeToken): CSSProperties | undefined {
  // The highlighter marks "no style set" as -1.
  const fontStyle = Math.max(flags, 0);
  if (color === undefined && fontStyle === 0) return undefined;
  const decorations = [fontStyle & 4 ? "underline" : "", fontStyle & 8 ? "line-through" : ""];
  return {
    color,
    fontStyle: fontStyle & 1 ? "italic" : undefined,
    fontWeight: fontStyle & 2 ? "bold" : undefined,
    textDecoration: decorations.join(" ").trim() || undefined,
  };
}

export const CodeBody = memo(
  function CodeBody({
    text,
    lang,
    highlightLines,
  }: {
    text: string;
    lang: string;
    highlightLines: readonly number[] | undefined;
  }): ReactNode {
    const tokens = useCodeTokens(text, lang);
    const lines: CodeToken[][] = tokens ?? text.split("\n").map((line) => [{ content: line }]);
    const marked = new Set(highlightLines);
    return (
      <pre className="qv-code__body" data-highlighted={tokens !== null}>
        <code>
          {lines.map((line, at) => (
            <span
              key={at}
              className={`qv-code__line${marked.has(at + 1) ? " qv-code__line--marked" : ""}`}
            >
              {line.map((token, index) => (
                <span key={index} style={tokenStyle(token)}>
                  {token.content}
                </span>
              ))}
              {"\n"}
            </span>
          ))}
        </code>
      </pre>
    );
  },
  (before, after) =>
    before.text === after.text &&
    before.lang === after.lang &&
    sameLines(before.highlightLines, after.highlightLines),
);

/** A diff fence's lines (the first `limit` of them), each one row tinted by its kind. */
export function DiffBody({ text, limit }: { text: string; limit?: number }): ReactNode {
  return (
    <pre className="qv-code__body qv-code__body--diff">
      <code>
        {parseDiffBlock(text)
          .slice(0, limit)
          .map((line, at) => (
            <span key={at} className={`qv-code__line qv-diff-line--${line.kind}`}>
              {line.text}
              {"\n"}
            </span>
          ))}
      </code>
    </pre>
  );
}
