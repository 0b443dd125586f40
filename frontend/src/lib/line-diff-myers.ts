// A longest common subsequence of two line lists in linear space, for texts too large for the
// exact table: Myers' O(ND) search from both ends, split at the middle and solved half by half.

/** Where an optimal path crosses the middle: split a at x and b at y, or null for no match. */
function bisect(
  a: Int32Array,
  aLo: number,
  n: number,
  b: Int32Array,
  bLo: number,
  m: number,
): [number, number] | null {
  const maxD = Math.ceil((n + m) / 2);
  const offset = maxD;
  const size = 2 * maxD + 2;
  const forward = new Int32Array(size).fill(-1);
  const backward = new Int32Array(size).fill(-1);
  forward[offset + 1] = 0;
  backward[offset + 1] = 0;
  const delta = n - m;
  // With an odd delta the forward search meets the backward paths, else the reverse.
  const front = delta % 2 !== 0;
  let k1Start = 0;
  let k1End = 0;
  let k2Start = 0;
  let k2End = 0;
  for (let d = 0; d < maxD; d++) {
    for (let k1 = -d + k1Start; k1 <= d - k1End; k1 += 2) {
      const k1At = offset + k1;
      let x1 =
        k1 === -d || (k1 !== d && (forward[k1At - 1] ?? -1) < (forward[k1At + 1] ?? -1))
          ? (forward[k1At + 1] ?? -1)
          : (forward[k1At - 1] ?? -1) + 1;
      let y1 = x1 - k1;
      while (x1 < n && y1 < m && a[aLo + x1] === b[bLo + y1]) {
        x1++;
        y1++;
      }
      forward[k1At] = x1;
      if (x1 > n) k1End += 2;
      else if (y1 > m) k1Start += 2;
      else if (front) {
        const k2At = offset + delta - k1;
        if (k2At >= 0 && k2At < size && backward[k2At] !== -1 && x1 >= n - (backward[k2At] ?? -1)) {
          return [x1, y1];
        }
      }
    }
    for (let k2 = -d + k2Start; k2 <= d - k2End; k2 += 2) {
      const k2At = offset + k2;
      let x2 =
        k2 === -d || (k2 !== d && (backward[k2At - 1] ?? -1) < (backward[k2At + 1] ?? -1))
          ? (backward[k2At + 1] ?? -1)
          : (backward[k2At - 1] ?? -1) + 1;
      let y2 = x2 - k2;
      while (x2 < n && y2 < m && a[aLo + n - x2 - 1] === b[bLo + m - y2 - 1]) {
        x2++;
        y2++;
      }
      backward[k2At] = x2;
      if (x2 > n) k2End += 2;
      else if (y2 > m) k2Start += 2;
      else if (!front) {
        const k1At = offset + delta - k2;
        if (k1At >= 0 && k1At < size && forward[k1At] !== -1) {
          const x1 = forward[k1At] ?? -1;
          if (x1 >= n - x2) return [x1, x1 - (k1At - offset)];
        }
      }
    }
  }
  return null;
}

/** Pairs of equal positions [before indexes, after indexes] of a longest common subsequence. */
function matchRanges(a: Int32Array, b: Int32Array): [number[], number[]] {
  const matched: [number, number][] = [];
  const work: [number, number, number, number][] = [[0, a.length, 0, b.length]];
  for (let range = work.pop(); range !== undefined; range = work.pop()) {
    let [aLo, aHi, bLo, bHi] = range;
    while (aLo < aHi && bLo < bHi && a[aLo] === b[bLo]) matched.push([aLo++, bLo++]);
    while (aLo < aHi && bLo < bHi && a[aHi - 1] === b[bHi - 1]) matched.push([--aHi, --bHi]);
    if (aLo === aHi || bLo === bHi) continue;
    const split = bisect(a, aLo, aHi - aLo, b, bLo, bHi - bLo);
    if (split === null) continue;
    const [x, y] = split;
    work.push([aLo, aLo + x, bLo, bLo + y], [aLo + x, aHi, bLo + y, bHi]);
  }
  matched.sort((p, q) => p[0] - q[0]);
  return [matched.map((pair) => pair[0]), matched.map((pair) => pair[1])];
}

/**
 * The positions of a longest common subsequence of two lists of line ids, ascending on both
 * sides. Lines whose id the other list lacks can never match, so they are left out of the
 * search: two texts that share little cost little.
 */
export function commonLines(a: Int32Array, b: Int32Array, idCount: number): [number[], number[]] {
  const inA = new Uint8Array(idCount);
  const inB = new Uint8Array(idCount);
  for (const id of a) inA[id] = 1;
  for (const id of b) inB[id] = 1;
  const keptA = positionsWhere(a, inB);
  const keptB = positionsWhere(b, inA);
  const [matchA, matchB] = matchRanges(
    Int32Array.from(keptA, (at) => a[at] ?? -1),
    Int32Array.from(keptB, (at) => b[at] ?? -1),
  );
  return [matchA.map((at) => keptA[at] ?? -1), matchB.map((at) => keptB[at] ?? -1)];
}

function positionsWhere(ids: Int32Array, present: Uint8Array): number[] {
  const positions: number[] = [];
  ids.forEach((id, at) => {
    if (present[id] === 1) positions.push(at);
  });
  return positions;
}
