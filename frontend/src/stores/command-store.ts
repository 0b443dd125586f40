// The agent's recent shell runs on this machine: what ran, where, its live output while it runs
// and its outcome, for the operations and readiness views. The tool-request handler opens and
// closes runs; the "tool-chunk" listener appends output.
import { create } from "zustand";
import { registerRuntimeReset } from "./runtime-reset";

export type CommandRunStatus = "running" | "completed" | "failed" | "cancelled" | "timed_out";
export type CommandStream = "stdout" | "stderr";

export interface CommandRun {
  requestId: string;
  tool: string;
  command: string;
  cwd?: string;
  timeoutMs?: number;
  status: CommandRunStatus;
  startedAt: number;
  finishedAt?: number;
  exitCode?: number | null;
  stdout?: string;
  stderr?: string;
  error?: string;
  stdoutTruncated?: boolean;
  stderrTruncated?: boolean;
}

export const MAX_STORED_RUNS = 50;
export const MAX_LIVE_OUTPUT_CHARS = 20_000;

export type CommandRunStart = Omit<CommandRun, "status" | "startedAt" | "finishedAt"> & {
  startedAt?: number;
};

/** The outcome of a run; a field named here without a value clears the run's own. */
export type CommandRunFinish = { status: Exclude<CommandRunStatus, "running"> } & Pick<
  CommandRun,
  "exitCode" | "stdout" | "stderr" | "error" | "stdoutTruncated" | "stderrTruncated"
>;

interface CommandState {
  runs: CommandRun[];
  start: (run: CommandRunStart) => void;
  appendOutput: (requestId: string, stream: CommandStream, chunk: string) => void;
  finish: (requestId: string, patch: CommandRunFinish) => void;
  reset: () => void;
}

function updateRun(
  runs: CommandRun[],
  requestId: string,
  update: (run: CommandRun) => CommandRun,
): CommandRun[] {
  const index = runs.findIndex((run) => run.requestId === requestId);
  if (index === -1) return runs;
  return runs.map((run, at) => (at === index ? update(run) : run));
}

export const useCommandStore = create<CommandState>()((set) => ({
  runs: [],
  start: ({ startedAt, ...run }) =>
    set((state) => ({
      runs: [
        { ...run, status: "running" as const, startedAt: startedAt ?? Date.now() },
        ...state.runs.filter((known) => known.requestId !== run.requestId),
      ].slice(0, MAX_STORED_RUNS),
    })),
  appendOutput: (requestId, stream, chunk) => {
    if (chunk === "") return;
    set((state) => {
      const runs = updateRun(state.runs, requestId, (run) => ({
        ...run,
        [stream]: ((run[stream] ?? "") + chunk).slice(-MAX_LIVE_OUTPUT_CHARS),
      }));
      return runs === state.runs ? state : { runs };
    });
  },
  finish: (requestId, patch) =>
    set((state) => {
      // A field the patch names without a value is cleared along with the rest.
      const runs = updateRun(state.runs, requestId, (run) => ({
        ...run,
        ...patch,
        finishedAt: Date.now(),
      }));
      return runs === state.runs ? state : { runs };
    }),
  reset: () => set({ runs: [] }),
}));

registerRuntimeReset("commandRun", () => useCommandStore.getState().reset());
