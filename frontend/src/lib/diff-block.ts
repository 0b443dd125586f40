// The lines of a "diff" fence, each with its kind for colouring.

export type DiffLineKind = "add" | "remove" | "hunk" | "meta" | "context";

export interface DiffLine {
  kind: DiffLineKind;
  text: string;
}

/** One line of a unified diff by its leading characters; file headers before +/- lines. */
export function classifyDiffLine(text: string): DiffLine {
  let kind: DiffLineKind = "context";
  if (text.startsWith("@@")) kind = "hunk";
  else if (text.startsWith("+++") || text.startsWith("---") || text.startsWith("diff ")) {
    kind = "meta";
  } else if (text.startsWith("+")) kind = "add";
  else if (text.startsWith("-")) kind = "remove";
  return { kind, text };
}

/** The lines of a diff text; one trailing empty line (the final line break) is dropped. */
export function parseDiffBlock(source: string): DiffLine[] {
  const lines = source.split("\n");
  if (lines.at(-1) === "") lines.pop();
  return lines.map(classifyDiffLine);
}
