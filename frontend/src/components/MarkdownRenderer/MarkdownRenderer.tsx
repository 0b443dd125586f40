// A reply, card or note drawn as Markdown (GitHub's dialect). Streaming: the text is cut into
// its top-level blocks, each drawn on its own and kept while unchanged, so a reply that grows
// re-parses only its last block, whose unfinished end is completed before it is drawn.
import { memo, useState, type ReactNode } from "react";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { extendMarkdownBlocks, readFencedBlock } from "../../lib/markdown-blocks";
import { completeUnfinishedEnd } from "../../lib/markdown-repair";
import {
  FencedCode,
  linkUrlOnly,
  MARKDOWN_ELEMENTS,
  PreformattedPlace,
  UnfinishedFenceEnd,
} from "./markdown-elements";
import { useNearViewport } from "./use-near-viewport";
import "./MarkdownRenderer.css";

const PLUGINS = [remarkGfm];

/**
 * Blocks starting this far into a reply are parsed only once they come near the visible part
 * of the page: parsing runs at a few hundred kilobytes a second, and a huge reply opened whole
 * must not hold the page for seconds. Everything a reply streams is drawn as it arrives.
 */
const EAGER_CHARACTERS = 16_000;

const MarkdownBlock = memo(function MarkdownBlock({
  text,
  last,
  waits,
}: {
  text: string;
  last: boolean;
  waits: boolean;
}): ReactNode {
  const [near, nearRef] = useNearViewport(waits && !last);
  if (!near) {
    // About as tall as the block will be, so the page's length barely changes once it is drawn.
    const lines = text.trimEnd().split("\n").length;
    return <div ref={nearRef} className="qv-md__pending" style={{ height: `${lines * 1.5}em` }} />;
  }
  const { text: drawn, fenceClosedByRepair } = last
    ? completeUnfinishedEnd(text)
    : { text, fenceClosedByRepair: false };
  // Most of a long reply is code: a block that is one code block skips the Markdown parser.
  const fenced = readFencedBlock(drawn);
  if (fenced !== null) {
    return (
      <PreformattedPlace>
        <FencedCode
          rawLang={fenced.lang}
          rawMeta={fenced.meta}
          code={fenced.code}
          complete={!fenceClosedByRepair}
        />
      </PreformattedPlace>
    );
  }
  return (
    <UnfinishedFenceEnd.Provider value={fenceClosedByRepair ? drawn.length : -1}>
      <Markdown remarkPlugins={PLUGINS} components={MARKDOWN_ELEMENTS} urlTransform={linkUrlOnly}>
        {drawn}
      </Markdown>
    </UnfinishedFenceEnd.Provider>
  );
});

/** Remembers the last cut, so a text that grows is cut again only at its end. */
class BlockCutter {
  private last = { text: "", blocks: [] as string[] };

  blocks(text: string): string[] {
    if (text !== this.last.text) {
      this.last = { text, blocks: extendMarkdownBlocks(this.last, text) };
    }
    return this.last.blocks;
  }
}

/** The first block that starts past the eagerly drawn part of a reply. */
function firstWaitingBlock(blocks: string[]): number {
  let start = 0;
  const index = blocks.findIndex((block) => {
    const waits = start >= EAGER_CHARACTERS;
    start += block.length;
    return waits;
  });
  return index === -1 ? blocks.length : index;
}

export function MarkdownRenderer({ children }: { children: string }): ReactNode {
  const [cutter] = useState(() => new BlockCutter());
  const blocks = cutter.blocks(children);
  const firstWaiting = firstWaitingBlock(blocks);
  return (
    <div className="qv-markdown">
      {blocks.map((block, at) => (
        <MarkdownBlock
          key={at}
          text={block}
          last={at === blocks.length - 1}
          waits={at >= firstWaiting}
        />
      ))}
    </div>
  );
}
