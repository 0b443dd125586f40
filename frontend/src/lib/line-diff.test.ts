import { describe, expect, it } from "vitest";
import {
  collapseUnchanged,
  computeLineDiff,
  isDiffLine,
  MAX_EXACT_CELLS,
  type DiffEntry,
  type DiffLine,
} from "./line-diff";
import { commonLines } from "./line-diff-myers";

const keep = (text: string, beforeLine: number, afterLine: number): DiffLine => ({
  op: "keep",
  text,
  beforeLine,
  afterLine,
});
const remove = (text: string, beforeLine: number): DiffLine => ({ op: "remove", text, beforeLine });
const add = (text: string, afterLine: number): DiffLine => ({ op: "add", text, afterLine });

/** A small seeded generator, so a failing random case can be run again. */
function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state + 0x6d2b79f5) | 0;
    let t = Math.imul(state ^ (state >>> 15), 1 | state);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function randomLines(next: () => number, count: number, alphabet: number): string[] {
  return Array.from({ length: count }, () => `line ${Math.floor(next() * alphabet)}`);
}

/** The length of a longest common subsequence, by the plain table kept one row at a time. */
function lcsLength<T>(a: readonly T[], b: readonly T[]): number {
  let below = new Uint32Array(b.length + 1);
  for (let i = a.length - 1; i >= 0; i--) {
    const row = new Uint32Array(b.length + 1);
    for (let j = b.length - 1; j >= 0; j--) {
      row[j] = a[i] === b[j] ? (below[j + 1] ?? 0) + 1 : Math.max(below[j] ?? 0, row[j + 1] ?? 0);
    }
    below = row;
  }
  return below[0] ?? 0;
}

/** Checks that a diff's lines give back both texts and are numbered on each side. */
function expectFaithful(diff: DiffLine[], before: string[], after: string[]): void {
  const fromBefore = diff.filter((line) => line.op !== "add");
  const fromAfter = diff.filter((line) => line.op !== "remove");
  expect(fromBefore.map((line) => line.text)).toEqual(before);
  expect(fromAfter.map((line) => line.text)).toEqual(after);
  expect(fromBefore.map((line) => line.beforeLine)).toEqual(before.map((_, at) => at + 1));
  expect(fromAfter.map((line) => line.afterLine)).toEqual(after.map((_, at) => at + 1));
}

describe("computeLineDiff", () => {
  it.each<[string, string, string, DiffLine[]]>([
    ["a, b vs a, c", "a\nb", "a\nc", [keep("a", 1, 1), remove("b", 2), add("c", 2)]],
    ["equal texts", "x\ny", "x\ny", [keep("x", 1, 1), keep("y", 2, 2)]],
    ["both empty", "", "", []],
    ["from empty", "", "a\nb", [add("a", 1), add("b", 2)]],
    ["to empty", "a", "", [remove("a", 1)]],
    ["a trailing line break is one more line", "a", "a\n", [keep("a", 1, 1), add("", 2)]],
    [
      "an inserted line in the middle",
      "a\nb\nc",
      "a\nx\nb\nc",
      [keep("a", 1, 1), add("x", 2), keep("b", 2, 3), keep("c", 3, 4)],
    ],
    [
      // Ties go to the removal first.
      "a replaced line between kept ones",
      "a\nb\nc",
      "a\nB\nc",
      [keep("a", 1, 1), remove("b", 2), add("B", 2), keep("c", 3, 3)],
    ],
    [
      "a moved line kept where most lines stay",
      "x\na\nb",
      "a\nb\nx",
      [remove("x", 1), keep("a", 2, 1), keep("b", 3, 2), add("x", 3)],
    ],
  ])("%s", (_, before, after, expected) => {
    expect(computeLineDiff(before, after)).toEqual(expected);
  });

  it("keeps as many lines as the exact table on random pairs above the cell limit", () => {
    const next = random(26);
    const unrelated = (count: number, alphabet: number): [string[], string[]] => [
      randomLines(next, count, alphabet),
      randomLines(next, count + 7, alphabet),
    ];
    const edited = (count: number, changes: number): [string[], string[]] => {
      const before = randomLines(next, count, count);
      const after = ["a different first line", ...before];
      for (let change = 0; change < changes; change++) {
        after.splice(Math.floor(next() * after.length), next() < 0.5 ? 1 : 0, `new ${change}`);
      }
      return [before, after];
    };
    for (const [before, after] of [unrelated(2_100, 4), unrelated(2_300, 40), edited(3_000, 60)]) {
      expect(before.length * after.length).toBeGreaterThan(MAX_EXACT_CELLS);
      const diff = computeLineDiff(before.join("\n"), after.join("\n"));
      expectFaithful(diff, before, after);
      expect(diff.filter((line) => line.op === "keep")).toHaveLength(lcsLength(before, after));
    }
  });

  it("gives back both texts and keeps a longest common part on random small pairs", () => {
    const next = random(7);
    for (let round = 0; round < 200; round++) {
      const before = randomLines(next, Math.floor(next() * 12), 4);
      const after = randomLines(next, Math.floor(next() * 12), 4);
      const diff = computeLineDiff(before.join("\n"), after.join("\n"));
      expectFaithful(diff, before, after);
      expect(diff.filter((line) => line.op === "keep")).toHaveLength(lcsLength(before, after));
    }
  });
});

describe("commonLines (linear space)", () => {
  it("finds a longest common subsequence of random id lists", () => {
    const next = random(2026);
    for (let round = 0; round < 500; round++) {
      const alphabet = 1 + Math.floor(next() * 6);
      const ids = (count: number) =>
        Int32Array.from({ length: count }, () => Math.floor(next() * alphabet));
      const a = ids(Math.floor(next() * 40));
      const b = ids(Math.floor(next() * 40));
      const [matchA, matchB] = commonLines(a, b, alphabet);
      expect(matchA).toHaveLength(lcsLength([...a], [...b]));
      matchA.forEach((at, index) => {
        expect(a[at]).toBe(b[matchB[index] ?? -1]);
        if (index > 0) {
          expect(at).toBeGreaterThan(matchA[index - 1] ?? -1);
          expect(matchB[index]).toBeGreaterThan(matchB[index - 1] ?? -1);
        }
      });
    }
  });
});

describe("collapseUnchanged", () => {
  const kept = (count: number) =>
    Array.from({ length: count }, (_, at) => keep(`k${at + 1}`, at + 1, at + 1));
  const shape = (entries: DiffEntry[]) =>
    entries.map((entry) => (isDiffLine(entry) ? `${entry.op}:${entry.text}` : entry.keptLines));

  it.each<[string, DiffLine[], number, (string | number)[]]>([
    ["nothing", [], 3, []],
    ["10 unchanged lines", kept(10), 3, ["keep:k1", "keep:k2", "keep:k3", 7]],
    ["3 unchanged lines", kept(3), 3, ["keep:k1", "keep:k2", "keep:k3"]],
    [
      "a change in the middle of 11",
      [...kept(5), add("x", 6), ...kept(5)],
      2,
      [3, "keep:k4", "keep:k5", "add:x", "keep:k1", "keep:k2", 3],
    ],
    [
      "two changes close enough to share their context",
      [remove("a", 1), ...kept(4), remove("b", 6), ...kept(4)],
      2,
      ["remove:a", "keep:k1", "keep:k2", "keep:k3", "keep:k4", "remove:b", "keep:k1", "keep:k2", 2],
    ],
    ["no context", [...kept(2), add("x", 3), ...kept(1)], 0, [2, "add:x", 1]],
  ])("%s", (_, lines, context, expected) => {
    expect(shape(collapseUnchanged(lines, context))).toEqual(expected);
  });
});
