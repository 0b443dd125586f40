// A reply, card or note drawn as Markdown (GitHub's dialect). Streaming: the text is cut into
// its top-level blocks, each drawn on its own and kept while unchanged, so a reply that grows
// re-parses only its last block, whose unfinished end is completed before it is drawn.
import { memo, useMemo, type ReactNode } from "react";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { splitMarkdownBlocks } from "../../lib/markdown-blocks";
import { completeUnfinishedEnd } from "../../lib/markdown-repair";
import { linkUrlOnly, MARKDOWN_ELEMENTS, UnfinishedFenceEnd } from "./markdown-elements";
import "./MarkdownRenderer.css";

const PLUGINS = [remarkGfm];

const MarkdownBlock = memo(function MarkdownBlock({
  text,
  last,
}: {
  text: string;
  last: boolean;
}): ReactNode {
  const { text: drawn, fenceClosedByRepair } = last
    ? completeUnfinishedEnd(text)
    : { text, fenceClosedByRepair: false };
  return (
    <UnfinishedFenceEnd.Provider value={fenceClosedByRepair ? drawn.length : -1}>
      <Markdown remarkPlugins={PLUGINS} components={MARKDOWN_ELEMENTS} urlTransform={linkUrlOnly}>
        {drawn}
      </Markdown>
    </UnfinishedFenceEnd.Provider>
  );
});

export function MarkdownRenderer({ children }: { children: string }): ReactNode {
  const blocks = useMemo(() => splitMarkdownBlocks(children), [children]);
  return (
    <div className="qv-markdown">
      {blocks.map((block, at) => (
        <MarkdownBlock key={at} text={block} last={at === blocks.length - 1} />
      ))}
    </div>
  );
}
