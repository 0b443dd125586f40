// What a fenced code block's info string says: its language, the file it names and the lines to
// mark.

export interface CodeFenceMeta {
  /** Lower case; "text" when the fence names none. */
  lang: string;
  filename?: string;
  /** Ascending 1-based line numbers without repeats. */
  highlightLines?: number[];
}

/**
 * Highlight ranges stop here: a reply asking for `{1-999999999}` must not build a list of a
 * billion numbers, and no code block shown in a reply comes near this many lines.
 */
export const MAX_HIGHLIGHT_LINE = 100_000;

/** The parts of a rendered code element that carry the fence's info string. */
export interface CodeFenceProps {
  className?: string;
  metastring?: string;
  node?: { data?: { meta?: string | null } | undefined } | undefined;
}

/** The fence's language word (from the "language-" class) and its meta string. */
export function readCodeFenceProps(props: CodeFenceProps): { rawLang?: string; rawMeta?: string } {
  const rawLang = /(?:^|\s)language-(\S+)/.exec(props.className ?? "")?.[1];
  const rawMeta = props.node?.data?.meta ?? props.metastring ?? undefined;
  return {
    ...(rawLang === undefined ? {} : { rawLang }),
    ...(rawMeta === undefined ? {} : { rawMeta }),
  };
}

const TITLE = /\btitle\s*=\s*(?:"([^"]+)"|'([^']+)')/;
const RANGE = /\{([\d,\s-]*)\}/;

/** Every line a brace range's text names, sorted, without repeats; none for an empty range. */
function expandRange(body: string): number[] {
  const lines = new Set<number>();
  const add = (line: number) => {
    if (line >= 1 && line <= MAX_HIGHLIGHT_LINE) lines.add(line);
  };
  for (const part of body.split(",")) {
    const text = part.trim();
    const span = /^(\d+)\s*-\s*(\d+)$/.exec(text);
    if (span !== null) {
      const from = Number(span[1]);
      const to = Math.min(Number(span[2]), MAX_HIGHLIGHT_LINE);
      for (let line = Math.max(from, 1); line <= to; line++) add(line);
    } else if (/^\d+$/.test(text)) {
      add(Number(text));
    }
  }
  return [...lines].sort((a, b) => a - b);
}

/** Reads a fence's language word and meta string (`ts:src/a.ts {2-4}`, `py title="x.py"`). */
export function parseFenceMeta(rawLang?: string, rawMeta?: string): CodeFenceMeta {
  let lang = (rawLang ?? "").trim();
  let filename: string | undefined;
  const colon = lang.indexOf(":", 1);
  if (colon > 0) {
    const named = lang.slice(colon + 1).trim();
    if (named !== "") filename = named;
    lang = lang.slice(0, colon).trim();
  }
  const meta: CodeFenceMeta = { lang: lang.toLowerCase() || "text" };
  let rest = (rawMeta ?? "").trim();
  if (rest !== "") {
    const title = TITLE.exec(rest);
    if (title !== null) {
      filename = title[1] ?? title[2];
      rest = rest.replace(TITLE, " ");
    }
    const range = RANGE.exec(rest);
    if (range !== null) {
      const lines = expandRange(range[1] ?? "");
      if (lines.length > 0) meta.highlightLines = lines;
      rest = rest.replace(RANGE, " ");
    }
    rest = rest.trim();
    if (filename === undefined && rest !== "" && !/\s/.test(rest) && /[./\\]/.test(rest)) {
      filename = rest;
    }
  }
  if (filename !== undefined) meta.filename = filename;
  return meta;
}
