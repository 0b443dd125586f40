// Speed of the live work trailer's derivation with a long run: 5,000 tool calls in one
// conversation, one of them changing. `npx vitest bench --root frontend --run activity`.
// Target: under 5 ms per change (the derivation runs on every change of the activity store).
import { bench, describe } from "vitest";
import { deriveWorkTrailerState } from "../lib/work-trailer/work-trailer-state";
import type { ActivityEntity, ToolActivity } from "../lib/activity/activity-types";

const TOOLS = ["read_file", "list_files", "search_in_files", "update_file", "run_command"];

function toolCall(index: number): ToolActivity {
  const name = TOOLS[index % TOOLS.length] ?? "read_file";
  const args =
    name === "run_command"
      ? { command: index % 10 === 4 ? "npm run typecheck" : `node scripts/step-${index}.js` }
      : { path: `src/module-${index % 300}/file-${index}.ts`, query: "useState" };
  return {
    id: `tool:t${index}`,
    kind: "tool",
    ts: index,
    conversationId: "c1",
    targetSession: null,
    toolId: `t${index}`,
    name,
    argsPreview: JSON.stringify(args),
    status: index % 97 === 0 ? "failed" : "completed",
    ...(name === "update_file"
      ? { diffData: { path: args.path, addedLines: index % 7, removedLines: index % 3 } }
      : {}),
    executionTimeMs: index % 1000,
  };
}

let items: ActivityEntity[] = Array.from({ length: 5000 }, (_, index) => toolCall(index));
let round = 0;
const scope = { conversationId: "c1", runtimeSessionId: "s1" };

describe("trailer of 5,000 tool calls", () => {
  bench(
    "one tool call changes, the trailer is derived again",
    () => {
      // What the store does on an update: a new list with one record replaced.
      round += 1;
      const next = items.slice();
      next[round % next.length] = { ...toolCall(round % next.length), ts: 5000 + round };
      items = next;
      deriveWorkTrailerState(items, scope);
    },
    { time: 2_000 },
  );
});
