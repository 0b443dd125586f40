// Speed of judging a tool approval whose command is 1 MB long, as an agent may send:
// `npx vitest bench --root frontend --run approvals`. Target: `riskLevel` and `approvalIntent`
// each under 50 ms, for ordinary text and for shapes that make patterns backtrack.
import { bench, describe } from "vitest";
import { approvalIntent } from "../lib/approvals/approval-intent";
import { riskLevel } from "../lib/tool-display/tool-risk";
import { singleApproval } from "../lib/approvals/approval-testing";

const ONE_MB = 1024 * 1024;

const fill = (piece: string) => piece.repeat(Math.ceil(ONE_MB / piece.length)).slice(0, ONE_MB);

/** Long commands: plain words, inspection steps, and openings of patterns that never close. */
const COMMANDS: Record<string, string> = {
  "plain words": fill("npm run build --workspace app "),
  "inspection steps": fill("cat src/a.ts | grep -n x | head -5; "),
  "database client without a statement": fill("psql -c select "),
  "rm without flags": fill("rm  "),
  "git without push": fill("git  status "),
  "blanks after a redirection": `echo >${" ".repeat(ONE_MB - 6)}`,
};

for (const [shape, command] of Object.entries(COMMANDS)) {
  const approval = singleApproval("r", { toolName: "run_command", toolArgs: { command } });
  describe(`1 MB command: ${shape}`, () => {
    bench("riskLevel", () => {
      riskLevel("run_command", { command });
    });
    bench("approvalIntent", () => {
      approvalIntent(approval);
    });
  });
}
