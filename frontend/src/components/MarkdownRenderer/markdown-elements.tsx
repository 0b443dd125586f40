// How a reply's Markdown elements are drawn: fenced code as code blocks, links only to web and
// mail addresses, images as their alt text (a reply never makes the page load anything).
import { createContext, useContext, type ComponentProps, type ReactNode } from "react";
import type { Components, ExtraProps } from "react-markdown";
import { readCodeFenceProps, parseFenceMeta } from "../../lib/code-fence-meta";
import { allowedLinkUrl } from "../../lib/link-url";
import { CodeBlock } from "../CodeBlock/CodeBlock";

/**
 * Where, in the Markdown being drawn, a code fence closed only by the streaming completion
 * ends (its text is still arriving), or -1.
 */
export const UnfinishedFenceEnd = createContext(-1);

interface TextTree {
  type: string;
  value?: string;
  children?: TextTree[];
}

/** The text of an element, as the reply wrote it. */
function textOf(node: TextTree): string {
  return node.value ?? (node.children ?? []).map(textOf).join("");
}

/** A fenced code block from its info string's parts and its text. */
export function FencedCode({
  rawLang,
  rawMeta,
  code,
  complete,
}: {
  rawLang: string;
  rawMeta?: string;
  code: string;
  complete: boolean;
}): ReactNode {
  const meta = parseFenceMeta(rawLang, rawMeta);
  return (
    <CodeBlock
      code={code}
      lang={meta.lang}
      filename={meta.filename}
      highlightLines={meta.highlightLines}
      complete={complete}
    />
  );
}

function Code({ className, node }: ComponentProps<"code"> & ExtraProps): ReactNode {
  const unfinishedEnd = useContext(UnfinishedFenceEnd);
  const text = (node === undefined ? "" : textOf(node)).replace(/\n$/, "");
  const { rawLang, rawMeta } = readCodeFenceProps({ className, node });
  if (rawLang === undefined) return <code className="qv-md__code">{text}</code>;
  return (
    <FencedCode
      rawLang={rawLang}
      rawMeta={rawMeta}
      code={text}
      complete={node?.position?.end.offset !== unfinishedEnd}
    />
  );
}

function Link({ href, children }: ComponentProps<"a"> & ExtraProps): ReactNode {
  // The URL transform has already dropped every target that may not be opened.
  if (href === undefined) return <span className="qv-md__unlinked">{children}</span>;
  return (
    <a href={href} target="_blank" rel="noreferrer">
      {children}
    </a>
  );
}

export function PreformattedPlace({ children }: { children: ReactNode }): ReactNode {
  return <div className="qv-md__pre">{children}</div>;
}

export const MARKDOWN_ELEMENTS: Components = {
  code: Code,
  // A code block draws its own frame; a fence without a language keeps its line breaks.
  pre: ({ children }) => <PreformattedPlace>{children}</PreformattedPlace>,
  a: Link,
  img: ({ alt }) => <span className="qv-md__image-alt">{alt}</span>,
  table: ({ children }) => (
    <div className="qv-md__table">
      <table>{children}</table>
    </div>
  ),
};

/** Keeps a link's target only when it may be opened; every other address is dropped. */
export function linkUrlOnly(url: string, key: string): string | undefined {
  return key === "href" ? allowedLinkUrl(url) : undefined;
}
