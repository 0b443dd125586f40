// Marker tags the agent writes into its replies: a skill-activation block naming the skill it
// chose, and four workflow blocks. Blocks are unwrapped (their body stays as plain text), stray
// tags are deleted, and anything inside a ``` code span is left alone.
//
// Reply text is untrusted and can be megabytes long, so every scan here stays near-linear: the
// closing tags are indexed once up front instead of searched for from every opening tag, which
// is what would make a text full of unclosed tags take quadratic time.

export const QUOR_MARKER_TYPES = [
  "QUOR_SKILL_ACTIVATE",
  "QUOR_BRAINSTORM_Q",
  "QUOR_BRAINSTORM_APPROACH",
  "QUOR_VERIFICATION",
  "QUOR_TDD",
] as const;

const SKILL_TYPE = "QUOR_SKILL_ACTIVATE";
const MARKER_TYPES: ReadonlySet<string> = new Set(QUOR_MARKER_TYPES);

export interface SkillActivation {
  slug: string;
  reason: string;
}

const ATTRIBUTES = String.raw`(?:\s+\w+="[^"]*")*`;
/** An opening tag of any type name, tried at one position. */
const OPENING_TAG = new RegExp(String.raw`\[(\w+)(${ATTRIBUTES})\]`, "y");
const CLOSING_TAG = /\[\/(\w+)\]/g;
const ATTRIBUTE = /(\w+)="([^"]*)"/g;
const STRAY_TAG = new RegExp(
  String.raw`\[\/?QUOR_(?:SKILL_ACTIVATE|BRAINSTORM_Q|BRAINSTORM_APPROACH|VERIFICATION|TDD)${ATTRIBUTES}\]`,
  "g",
);
const VALID_SLUG = /^[a-z0-9][a-z0-9-]{0,63}$/;
const FENCE = "```";

interface Span {
  start: number;
  end: number;
}

/** From each run of three backticks to the next, both included, left to right. */
function codeSpans(text: string): Span[] {
  const spans: Span[] = [];
  let from = 0;
  for (;;) {
    const start = text.indexOf(FENCE, from);
    if (start < 0) return spans;
    const close = text.indexOf(FENCE, start + FENCE.length);
    if (close < 0) return spans;
    spans.push({ start, end: close + FENCE.length });
    from = close + FENCE.length;
  }
}

/** Answers "is this offset inside a code span" for offsets asked in increasing order. */
function codeSpanCursor(spans: readonly Span[]): (offset: number) => boolean {
  let index = 0;
  return (offset) => {
    let span = spans[index];
    while (span !== undefined && span.end <= offset) span = spans[++index];
    return span !== undefined && span.start <= offset;
  };
}

interface Block {
  start: number;
  /** Just after the closing tag. */
  end: number;
  type: string;
  attributes: string;
  body: string;
}

function isWordCode(code: number): boolean {
  return (
    (code >= 48 && code <= 57) || // 0-9
    (code >= 65 && code <= 90) || // A-Z
    (code >= 97 && code <= 122) || // a-z
    code === 95 // _
  );
}

/** Where the run of word characters starting at `from` ends. */
function wordEnd(text: string, from: number): number {
  let end = from;
  while (end < text.length && isWordCode(text.charCodeAt(end))) end += 1;
  return end;
}

/** Positions of the closing tags of every type name, each list in text order. */
function indexClosingTags(text: string): Map<string, number[]> {
  const byType = new Map<string, number[]>();
  for (const match of text.matchAll(CLOSING_TAG)) {
    const type = match[1] ?? "";
    const list = byType.get(type);
    if (list === undefined) byType.set(type, [match.index]);
    else list.push(match.index);
  }
  return byType;
}

/**
 * The candidate blocks of a text, left to right: an opening tag, an optional line break, the
 * shortest body, an optional line break and the closing tag of the same type name. Each
 * candidate consumes its whole text; the scan resumes after its closing tag.
 */
function candidateBlocks(text: string): Block[] {
  const closings = indexClosingTags(text);
  // Per type name, how far into its closing list earlier searches have moved: openings are
  // tried in increasing order, so no closing tag is looked at twice.
  const cursors = new Map<string, number>();
  const blocks: Block[] = [];
  let from = 0;
  for (;;) {
    const start = text.indexOf("[", from);
    if (start < 0) return blocks;
    from = start + 1;
    // The type name first: a tag that is never closed needs no closer look.
    const list = closings.get(text.slice(start + 1, wordEnd(text, start + 1)));
    if (list === undefined) continue;
    OPENING_TAG.lastIndex = start;
    const opening = OPENING_TAG.exec(text);
    const type = opening?.[1];
    if (opening === null || type === undefined) continue;
    let bodyStart = start + opening[0].length;
    if (text[bodyStart] === "\n") bodyStart += 1;
    let cursor = cursors.get(type) ?? 0;
    let close = list[cursor];
    while (close !== undefined && close < bodyStart) close = list[++cursor];
    cursors.set(type, cursor);
    if (close === undefined) continue;
    const bodyEnd = close > bodyStart && text[close - 1] === "\n" ? close - 1 : close;
    const end = close + type.length + 3;
    blocks.push({
      start,
      end,
      type,
      attributes: opening[2] ?? "",
      body: text.slice(bodyStart, bodyEnd),
    });
    from = end;
  }
}

function readAttributes(attributes: string): Map<string, string> {
  const read = new Map<string, string>();
  for (const match of attributes.matchAll(ATTRIBUTE)) {
    read.set(match[1] ?? "", match[2] ?? "");
  }
  return read;
}

/** The skills a finished reply activated, in order of appearance, each slug once. */
export function extractSkillActivations(text: string): SkillActivation[] {
  if (!text.includes(SKILL_TYPE)) return [];
  const inCode = codeSpanCursor(codeSpans(text));
  const activations: SkillActivation[] = [];
  const taken = new Set<string>();
  for (const block of candidateBlocks(text)) {
    if (inCode(block.start) || !MARKER_TYPES.has(block.type)) continue;
    const slug = readAttributes(block.attributes).get("slug");
    if (slug === undefined || !VALID_SLUG.test(slug) || taken.has(slug)) continue;
    taken.add(slug);
    activations.push({ slug, reason: block.body.trim() });
  }
  return activations;
}

function unwrapBlocks(text: string, unwraps: (type: string) => boolean): string {
  const inCode = codeSpanCursor(codeSpans(text));
  const pieces: string[] = [];
  let copied = 0;
  for (const block of candidateBlocks(text)) {
    if (inCode(block.start) || !unwraps(block.type)) continue;
    pieces.push(text.slice(copied, block.start), block.body.trim());
    copied = block.end;
  }
  if (copied === 0) return text;
  pieces.push(text.slice(copied));
  return pieces.join("");
}

function deleteStrayTags(text: string): string {
  const spans = codeSpans(text);
  // Without code spans every stray tag goes, and a plain replace is several times faster.
  if (spans.length === 0) return text.replace(STRAY_TAG, "");
  const inCode = codeSpanCursor(spans);
  return text.replace(STRAY_TAG, (tag: string, offset: number) => (inCode(offset) ? tag : ""));
}

/** The text to show and store: marker blocks unwrapped, stray marker tags removed. */
export function stripQuorMarkers(text: string): string {
  if (!text.includes("QUOR_")) return text;
  return deleteStrayTags(unwrapBlocks(text, (type) => MARKER_TYPES.has(type)));
}

/** As stripQuorMarkers, but only skill blocks are unwrapped (stray tags of every type go). */
export function stripSkillMarkers(text: string): string {
  if (!text.includes(SKILL_TYPE)) return text;
  return deleteStrayTags(unwrapBlocks(text, (type) => type === SKILL_TYPE));
}
