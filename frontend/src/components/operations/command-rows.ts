// The cockpit's "Command lifecycle" rows: the agent's recent shell runs and their output tail.
import type { CommandRun, CommandRunStatus } from "../../stores/command-store";
import type { Tone } from "./tones";

export const SHOWN_COMMAND_RUNS = 5;
export const OUTPUT_TAIL_CHARS = 2000;

export function commandTone(status: CommandRunStatus): Tone {
  switch (status) {
    case "running":
      return "wait";
    case "completed":
      return "ready";
    case "failed":
    case "cancelled":
    case "timed_out":
      return "error";
    default:
      return "idle";
  }
}

/** "timed_out" reads "timed out": the first underscore becomes a blank. */
export function commandStatusText(status: string): string {
  return status.replace("_", " ");
}

/** What ran: the command, or the tool's name when the run has no command text. */
export function commandTitle(run: Pick<CommandRun, "command" | "tool">): string {
  return run.command !== "" ? run.command : run.tool;
}

/** Where it ran and its time-out: "cwd: <cwd>" or "workspace root", then " · timeout <n>ms". */
export function commandWhere(run: Pick<CommandRun, "cwd" | "timeoutMs">): string {
  const place = run.cwd !== undefined && run.cwd !== "" ? `cwd: ${run.cwd}` : "workspace root";
  return run.timeoutMs !== undefined ? `${place} · timeout ${run.timeoutMs}ms` : place;
}

/** Standard error, else standard output, else the error text, cut to its last 2,000 characters. */
export function outputTail(run: Pick<CommandRun, "stdout" | "stderr" | "error">): string {
  const text = [run.stderr, run.stdout, run.error].find((part) => !!part) ?? "";
  return text.length > OUTPUT_TAIL_CHARS ? `... ${text.slice(-OUTPUT_TAIL_CHARS)}` : text;
}

export function runningRequestIds(runs: readonly CommandRun[]): string[] {
  return runs.filter((run) => run.status === "running").map((run) => run.requestId);
}
