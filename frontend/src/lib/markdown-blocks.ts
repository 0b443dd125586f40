// A reply cut into its top-level Markdown blocks, so a reply that is still arriving re-parses
// only its last block: earlier blocks are final once a later one has begun.

const FENCE = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const LIST_ITEM = /^ {0,3}(?:[-+*]|\d{1,9}[.)])(?:\s|$)/;
// Reference-style links and footnotes join places far apart: such a reply is one block.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

/** The fence a line opens ("```", "~~~~"...), or null. */
export function fenceOpening(line: string): string | null {
  const [, marker, info = ""] = FENCE.exec(line) ?? [];
  if (marker === undefined) return null;
  // A backtick fence's info string may not hold a backtick (that is inline code).
  if (marker.startsWith("`") && info.includes("`")) return null;
  return marker;
}

/** Whether a line closes the fence opened by `marker`. */
export function closesFence(line: string, marker: string): boolean {
  const [, run = "", rest = ""] = FENCE.exec(line) ?? [];
  return run.startsWith(marker) && rest.trim() === "";
}

const isBlank = (line: string) => line.trim() === "";

/**
 * The text cut at blank lines outside code fences, each cut's blank lines kept with the block
 * before it, so the blocks joined give back the text. A blank line does not end an indented
 * continuation (a list item's next paragraph, indented code) nor a list whose next item follows.
 */
export function splitMarkdownBlocks(text: string): string[] {
  if (DEFINITION.test(text)) return text === "" ? [] : [text];
  return cutBlocks(text);
}

/**
 * The blocks of a text that extends the text `previous` was split from, re-cutting only its
 * last two blocks: a cut depends only on the complete first line of the block after it, so the
 * earlier cuts stand. Equal to `splitMarkdownBlocks(text)`.
 */
export function extendMarkdownBlocks(
  previous: { text: string; blocks: string[] },
  text: string,
): string[] {
  if (previous.blocks.length < 3 || !text.startsWith(previous.text)) {
    return splitMarkdownBlocks(text);
  }
  const kept = previous.blocks.slice(0, -2);
  const keptLength = kept.reduce((length, block) => length + block.length, 0);
  const tail = text.slice(keptLength);
  if (DEFINITION.test(tail)) return splitMarkdownBlocks(text);
  return [...kept, ...cutBlocks(tail)];
}

function cutBlocks(text: string): string[] {
  const blocks: string[] = [];
  let blockStart = 0;
  let blockIsList = false;
  let fence: string | null = null;
  let afterBlank = false;
  let lineStart = 0;
  while (lineStart < text.length) {
    const lineEnd = text.indexOf("\n", lineStart);
    const next = lineEnd === -1 ? text.length : lineEnd + 1;
    const line = text.slice(lineStart, lineEnd === -1 ? text.length : lineEnd);
    if (fence !== null) {
      if (closesFence(line, fence)) fence = null;
    } else if (isBlank(line)) {
      afterBlank = true;
    } else {
      const continues = /^[ \t]/.test(line) || (blockIsList && LIST_ITEM.test(line));
      if (afterBlank && !continues) {
        blocks.push(text.slice(blockStart, lineStart));
        blockStart = lineStart;
      }
      if (blockStart === lineStart) blockIsList = LIST_ITEM.test(line);
      afterBlank = false;
      fence = fenceOpening(line);
    }
    lineStart = next;
  }
  if (blockStart < text.length) blocks.push(text.slice(blockStart));
  return blocks;
}

export interface FencedBlock {
  /** The info string's first word, as the Markdown parser gives it. */
  lang: string;
  /** The rest of the info string, or undefined. */
  meta?: string;
  code: string;
}

/**
 * The fenced code block a block consists of, read without the Markdown parser (which takes
 * hundreds of milliseconds over a long block, and a streamed one is read again for every
 * piece); null for anything else, and for info strings holding escapes or character
 * references, which only the parser decodes. The block's fence must be closed.
 */
export function readFencedBlock(block: string): FencedBlock | null {
  const lines = block.replace(/\s+$/, "").split("\n");
  const opening = lines[0] ?? "";
  const marker = fenceOpening(opening);
  if (marker === null || lines.length < 2 || !closesFence(lines.at(-1) ?? "", marker)) return null;
  const indent = opening.length - opening.trimStart().length;
  const info = opening.slice(indent + marker.length).trim();
  if (info === "" || /[\\&]/.test(info)) return null;
  const content = lines.slice(1, -1);
  if (content.some((line) => closesFence(line, marker))) return null;
  const [lang = ""] = info.split(/[ \t]/, 1);
  const meta = info.slice(lang.length).trim();
  const unindent = new RegExp(`^ {0,${indent}}`);
  return {
    lang,
    ...(meta === "" ? {} : { meta }),
    code: content.map((line) => line.replace(unindent, "")).join("\n"),
  };
}
