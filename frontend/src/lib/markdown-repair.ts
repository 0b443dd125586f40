// Completes the unfinished end of a reply that is still arriving, so that it renders as it will
// once complete: an open code fence is closed, open emphasis, strike-through and inline code
// are closed, an open link target is ended, and a half-typed marker is held back.
import { closesFence, fenceOpening } from "./markdown-blocks";

export interface RepairedEnd {
  text: string;
  /** The last code block had no closing fence of its own: its content may be cut off. */
  fenceClosedByRepair: boolean;
}

// Lines that begin a construct of their own: emphasis never reaches back across them.
const BLOCK_START = /^ {0,3}(?:#{1,6}\s|>|[-+*]\s|\d{1,9}[.)]\s|\|)/;
// One or two marker characters that end the text may still become anything (a list item, a
// fence, a rule, a heading underline, emphasis around what follows): they wait for the next
// character.
const HALF_MARKER = /(?:^|(?<=\n))[ \t]*[-=*_~`+#>|]{1,2}[ \t]*$|(?<=\S[ \t]+)[*_~`]+$/;
const EMPHASIS_RUN = /\*+|_+|~+/g;

/** The lines of the trailing paragraph where open inline constructs can still be closed. */
function trailingInline(text: string): string {
  const lines = text.split("\n");
  // The text ends with a fence that closes its block: no inline text follows it.
  if (fenceOpening(lines.at(-1) ?? "") !== null) return "";
  const paragraph: string[] = [];
  for (let line = lines.pop(); line !== undefined; line = lines.pop()) {
    paragraph.unshift(line);
    const above = lines.at(-1);
    if (BLOCK_START.test(line) || above === undefined || above.trim() === "") break;
    if (fenceOpening(above) !== null) break;
  }
  return paragraph.join("\n");
}

/** The run of backticks left open by the text, or "". */
function openCodeSpan(text: string): { marker: string; at: number } {
  let open: { marker: string; at: number } = { marker: "", at: -1 };
  for (const match of text.matchAll(/\\`|`+/g)) {
    if (match[0].startsWith("\\")) continue;
    if (open.marker === "") open = { marker: match[0], at: match.index };
    else if (match[0] === open.marker) open = { marker: "", at: -1 };
  }
  return open;
}

/** The delimiters a run of one character stands for: "***" opens or closes both kinds. */
function emphasisTokens(run: string): string[] {
  if (run.startsWith("~")) return run.length <= 2 ? [run] : [];
  if (run.length === 3) return [run.slice(0, 2), run.slice(2)];
  return [run.slice(0, 2)];
}

/** The closers for the emphasis left open in text outside code spans, innermost first. */
function openEmphasis(text: string): string {
  const outsideCode = text.replace(/(`+)[\s\S]*?\1/g, "").replace(/\\[*_~]/g, "");
  const open: string[] = [];
  for (const match of outsideCode.matchAll(EMPHASIS_RUN)) {
    const before = outsideCode[match.index - 1] ?? " ";
    const after = outsideCode[match.index + match[0].length] ?? " ";
    // An underscore inside a word (snake_case) is no emphasis.
    if (match[0].startsWith("_") && /\w/.test(before) && /\w/.test(after)) continue;
    for (const token of emphasisTokens(match[0])) {
      if (open.at(-1) === token && /\S/.test(before)) open.pop();
      else if (/\S/.test(after)) open.push(token);
    }
  }
  return open.reverse().join("");
}

/** The last code fence left open by the text, or null. */
function openFence(text: string): string | null {
  let fence: string | null = null;
  for (const line of text.split("\n")) {
    if (fence === null) fence = fenceOpening(line);
    else if (closesFence(line, fence)) fence = null;
  }
  return fence;
}

/** The text as it renders once its unfinished end has arrived. */
export function completeUnfinishedEnd(text: string): RepairedEnd {
  const fence = openFence(text);
  if (fence !== null) {
    // A closing fence that has half arrived is no line of code.
    const closing = new RegExp(`\n {0,3}\\${fence[0]}+$`);
    const code = text.replace(closing, "\n");
    const lineBreak = code.endsWith("\n") ? "" : "\n";
    return { text: `${code}${lineBreak}${fence}`, fenceClosedByRepair: true };
  }
  const held = text.replace(HALF_MARKER, "");
  const inline = trailingInline(held);
  let completion = "";
  const code = openCodeSpan(inline);
  const prose = code.marker === "" ? inline : inline.slice(0, code.at);
  // An open link target: "[text](http://exa" ends with ")".
  const link = /\]\([^)\s]*$/.exec(prose);
  if (code.marker !== "") completion = code.marker;
  else if (link !== null) completion = ")";
  completion += openEmphasis(link === null ? prose : prose.slice(0, link.index));
  return { text: held + completion, fenceClosedByRepair: false };
}
