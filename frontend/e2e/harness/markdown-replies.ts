// Replies the Markdown harness pages draw: one showing each kind of block, one offering files to
// apply into a workspace, and generated ones of a given size for the benchmark.

const FENCE = "```";

const jsonRows = Array.from(
  { length: 28 },
  (_, at) => `  { "id": ${at + 1}, "name": "row ${at + 1}", "done": ${at % 3 === 0} },`,
);

/** A table, a named fence with marked lines, a diff and a block long enough to fold. */
export const SHOWCASE_REPLY = `## Changes for the parser

| File | Change | Lines |
|---|---|---:|
| \`src/a.ts\` | new helper | 4 |
| \`src/b.ts\` | rename | 1 |

The new file, with the lines that matter marked:

${FENCE}ts:src/a.ts {2-3}
export function add(a: number, b: number): number {
  const sum = a + b;
  return sum;
}
${FENCE}

The change to \`b.ts\`:

${FENCE}diff
--- a/src/b.ts
+++ b/src/b.ts
@@ -1,3 +1,3 @@
 import { add } from "./a";
-export const total = add(1, 2);
+export const sum = add(1, 2);
 export default sum;
${FENCE}

The fixture data (long, so it starts folded):

${FENCE}json title="data/rows.json"
[
${jsonRows.join("\n")}
  { "id": 29, "name": "last", "done": true }
]
${FENCE}

Raw <b>HTML</b> stays text; [a web link](https://example.com/docs) opens outside, [a script link](javascript:alert(1)) is plain text, and ![a picture](https://example.com/p.png) shows its alt text.
`;

/** Three files to apply: one inside the workspace, one outside it, one protected. */
export const APPLY_REPLY = `Three files:

${FENCE}ts:src/a.ts
export const a = 1;
${FENCE}

${FENCE}text:../x
outside
${FENCE}

${FENCE}sh:.env
TOKEN=secret
${FENCE}
`;

/** About `size` characters of reply: prose, lists, tables, code and diffs in turn. */
export function generatedReply(size: number): string {
  const parts: string[] = [];
  let length = 0;
  for (let section = 1; length < size; section++) {
    const code = Array.from(
      { length: 10 + (section % 40) },
      (_, line) => `  const value${line} = compute(${section}, ${line}); // step ${line}`,
    );
    const part = [
      `### Section ${section}\n`,
      `Some **bold** prose with \`inline code\`, a [link](https://example.com/${section}) and *emphasis* about step ${section}.\n`,
      `- first point of ${section}\n- second point\n  continued\n- third point\n`,
      `| key | value |\n|---|---|\n| a | ${section} |\n| b | ${section * 2} |\n`,
      `${FENCE}ts:src/section${section}.ts\nexport function run${section}() {\n${code.join("\n")}\n}\n${FENCE}\n`,
      `${FENCE}diff\n@@ -1,2 +1,2 @@\n-old ${section}\n+new ${section}\n context\n${FENCE}\n`,
    ].join("\n");
    parts.push(part);
    length += part.length + 1;
  }
  return parts.join("\n");
}
