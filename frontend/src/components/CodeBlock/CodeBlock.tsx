// A fenced code block of a reply: a header with its language, file and size, buttons to wrap,
// copy and apply it, and its lines highlighted, or coloured by kind in a diff. Long blocks fold.
import { memo, useEffect, useRef, useState, type ReactNode } from "react";
import { ApplyButton } from "./ApplyButton";
import { CodeBody, DiffBody, sameLines } from "./CodeBody";
import {
  codeLines,
  FOLD_ABOVE_LINES,
  FOLDED_LINES,
  languageLabel,
  lineCountText,
  showMoreText,
} from "./code-block-text";
import { normalizeLang } from "./code-tokenizer";
import "./CodeBlock.css";

/** How long "Copied" shows. */
export const COPY_CONFIRMATION_MS = 1_400;

export interface CodeBlockProps {
  code: string;
  lang?: string;
  filename?: string;
  highlightLines?: number[];
  /**
   * The block's own closing fence has arrived. A block still streaming may be cut off, so it
   * offers no apply.
   */
  complete?: boolean;
}

function CopyButton({ code }: { code: string }): ReactNode {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = () => {
    navigator.clipboard.writeText(code).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPY_CONFIRMATION_MS);
      },
      // A clipboard the page may not write to: nothing to confirm.
      () => undefined,
    );
  };
  return (
    <button
      type="button"
      className="qv-code__button"
      aria-label={copied ? "Copied" : "Copy code"}
      onClick={copy}
    >
      {copied ? "Copied" : "Copy"}
    </button>
  );
}

// A streamed reply parses its last Markdown block again for every update: equal props with new
// arrays must not redraw the block.
function sameBlock(before: CodeBlockProps, after: CodeBlockProps): boolean {
  return (
    before.code === after.code &&
    before.lang === after.lang &&
    before.filename === after.filename &&
    before.complete === after.complete &&
    sameLines(before.highlightLines, after.highlightLines)
  );
}

export const CodeBlock = memo(function CodeBlock({
  code,
  lang,
  filename,
  highlightLines,
  complete = true,
}: CodeBlockProps): ReactNode {
  const normalized = normalizeLang(lang);
  const isDiff = lang?.toLowerCase() === "diff";
  const lines = codeLines(code);
  const foldable = lines.length > FOLD_ABOVE_LINES;
  // Only a block first drawn long starts folded; one that grows while it streams stays open.
  const [folded, setFolded] = useState(foldable);
  const [wrap, setWrap] = useState(false);
  if (folded && !foldable) setFolded(false);
  const shown = folded ? lines.slice(0, FOLDED_LINES) : lines;

  return (
    <div className={`qv-code${wrap ? " qv-code--wrap" : ""}`} data-lang={normalized}>
      <div className="qv-code__header">
        <span className="qv-code__label">{isDiff ? "Diff" : languageLabel(normalized, lang)}</span>
        {filename !== undefined && (
          <span className="qv-code__file" title={filename}>
            {` · ${filename}`}
          </span>
        )}
        <span className="qv-code__count">{lineCountText(lines.length)}</span>
        <span className="qv-code__actions">
          <button
            type="button"
            className="qv-code__button"
            title={wrap ? "No wrap" : "Wrap lines"}
            aria-label={wrap ? "Disable line wrap" : "Enable line wrap"}
            aria-pressed={wrap}
            onClick={() => setWrap(!wrap)}
          >
            {wrap ? "No wrap" : "Wrap"}
          </button>
          <CopyButton code={code} />
          {filename !== undefined && complete && <ApplyButton filename={filename} code={code} />}
        </span>
      </div>
      {isDiff ? (
        <DiffBody text={code} limit={folded ? FOLDED_LINES : undefined} />
      ) : (
        <CodeBody text={shown.join("\n")} lang={normalized} highlightLines={highlightLines} />
      )}
      {foldable && (
        <button type="button" className="qv-code__fold" onClick={() => setFolded(!folded)}>
          {folded ? showMoreText(lines.length - FOLDED_LINES) : "Collapse"}
        </button>
      )}
    </div>
  );
}, sameBlock);
