// Line diffs of two texts for previews of a file change, and their folding into hunks.
import { commonLines } from "./line-diff-myers";

export type DiffOp = "keep" | "add" | "remove";

export interface DiffLine {
  op: DiffOp;
  text: string;
  /** 1-based; removals and kept lines carry it. */
  beforeLine?: number;
  /** 1-based; additions and kept lines carry it. */
  afterLine?: number;
}

export interface DiffHunk {
  kind: "hunk";
  /** Unchanged lines folded away. */
  keptLines: number;
}

export type DiffEntry = DiffLine | DiffHunk;

/**
 * Above this many cells of the comparison table (after the common first lines) the diff is
 * found in linear space instead: still a longest common subsequence, though where several
 * exist it may pick another one than the table would.
 */
export const MAX_EXACT_CELLS = 4_000_000;

const splitLines = (text: string): string[] => (text === "" ? [] : text.split("\n"));

/** Both texts' lines as small integer ids (equal lines, equal ids), and how many ids exist. */
function internLines(a: string[], b: string[]): [Int32Array, Int32Array, number] {
  const ids = new Map<string, number>();
  const intern = (lines: string[]) =>
    Int32Array.from(lines, (line) => {
      let id = ids.get(line);
      if (id === undefined) {
        id = ids.size;
        ids.set(line, id);
      }
      return id;
    });
  const aIds = intern(a);
  return [aIds, intern(b), ids.size];
}

/**
 * Edits from the longest-common-subsequence table over the suffixes: a kept line where the
 * lines agree, else a removal when that loses nothing against an addition.
 */
function tableEdits(a: Int32Array, b: Int32Array): DiffOp[] {
  const rows = a.length;
  const cols = b.length;
  const width = cols + 1;
  // The shorter side has at most 2,000 lines under the cell limit, so lengths fit 16 bits.
  const table = new Uint16Array((rows + 1) * width);
  for (let i = rows - 1; i >= 0; i--) {
    for (let j = cols - 1; j >= 0; j--) {
      const at = i * width + j;
      table[at] =
        a[i] === b[j]
          ? (table[at + width + 1] ?? 0) + 1
          : Math.max(table[at + width] ?? 0, table[at + 1] ?? 0);
    }
  }
  const edits: DiffOp[] = [];
  let i = 0;
  let j = 0;
  while (i < rows && j < cols) {
    if (a[i] === b[j]) {
      edits.push("keep");
      i++;
      j++;
    } else if ((table[(i + 1) * width + j] ?? 0) >= (table[i * width + j + 1] ?? 0)) {
      edits.push("remove");
      i++;
    } else {
      edits.push("add");
      j++;
    }
  }
  for (; i < rows; i++) edits.push("remove");
  for (; j < cols; j++) edits.push("add");
  return edits;
}

/** Edits around the pairs of a linear-space common subsequence: removals before additions. */
function linearEdits(a: Int32Array, b: Int32Array, idCount: number): DiffOp[] {
  const [matchA, matchB] = commonLines(a, b, idCount);
  const edits: DiffOp[] = [];
  let i = 0;
  let j = 0;
  const upTo = (nextA: number, nextB: number) => {
    for (; i < nextA; i++) edits.push("remove");
    for (; j < nextB; j++) edits.push("add");
  };
  matchA.forEach((at, index) => {
    upTo(at, matchB[index] ?? b.length);
    edits.push("keep");
    i++;
    j++;
  });
  upTo(a.length, b.length);
  return edits;
}

/** Line numbers for a list of edits, counted on each side. */
function numberEdits(edits: DiffOp[], before: string[], after: string[]): DiffLine[] {
  let beforeLine = 0;
  let afterLine = 0;
  return edits.map((op) => {
    if (op === "remove") {
      const text = before[beforeLine++] ?? "";
      return { op, text, beforeLine };
    }
    const text = after[afterLine++] ?? "";
    if (op === "add") return { op, text, afterLine };
    beforeLine++;
    return { op, text, beforeLine, afterLine };
  });
}

/** The line diff of two texts: every line kept, removed or added, in order, numbered. */
export function computeLineDiff(before: string, after: string): DiffLine[] {
  const beforeLines = splitLines(before);
  const afterLines = before === after ? beforeLines : splitLines(after);
  let common = 0;
  while (
    common < beforeLines.length &&
    common < afterLines.length &&
    beforeLines[common] === afterLines[common]
  ) {
    common++;
  }
  const [a, b, idCount] = internLines(beforeLines.slice(common), afterLines.slice(common));
  const rest =
    a.length * b.length <= MAX_EXACT_CELLS ? tableEdits(a, b) : linearEdits(a, b, idCount);
  const edits: DiffOp[] = [...Array<DiffOp>(common).fill("keep"), ...rest];
  return numberEdits(edits, beforeLines, afterLines);
}

export const isDiffLine = (entry: DiffEntry): entry is DiffLine => "op" in entry;

/** Folds unchanged lines further than `context` lines from any change into hunk markers. */
export function collapseUnchanged(lines: DiffLine[], context = 3): DiffEntry[] {
  if (lines.length === 0) return [];
  const changed = lines.flatMap((line, at) => (line.op === "keep" ? [] : [at]));
  if (changed.length === 0) {
    const shown: DiffEntry[] = lines.slice(0, context);
    const folded = lines.length - shown.length;
    return folded > 0 ? [...shown, { kind: "hunk", keptLines: folded }] : shown;
  }
  const visible = new Uint8Array(lines.length);
  for (const at of changed) {
    visible.fill(1, Math.max(0, at - context), Math.min(lines.length, at + context + 1));
  }
  const entries: DiffEntry[] = [];
  lines.forEach((line, at) => {
    if (visible[at] === 1) {
      entries.push(line);
      return;
    }
    const last = entries.at(-1);
    if (last !== undefined && !isDiffLine(last)) last.keptLines++;
    else entries.push({ kind: "hunk", keptLines: 1 });
  });
  return entries;
}
