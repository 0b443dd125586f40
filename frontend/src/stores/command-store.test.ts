import { beforeEach, describe, expect, it } from "vitest";
import { MAX_LIVE_OUTPUT_CHARS, MAX_STORED_RUNS, useCommandStore } from "./command-store";

const store = () => useCommandStore.getState();
const run = (requestId: string) => ({ requestId, tool: "execute_command", command: "ls" });

beforeEach(() => store().reset());

describe("command runs", () => {
  it("puts a new run first and replaces a run of the same id", () => {
    store().start({ ...run("a"), startedAt: 1 });
    store().start(run("b"));
    store().start({ ...run("a"), command: "pwd", cwd: "src", timeoutMs: 500 });
    expect(store().runs.map((r) => [r.requestId, r.command, r.status])).toEqual([
      ["a", "pwd", "running"],
      ["b", "ls", "running"],
    ]);
    expect(store().runs[0]).toMatchObject({ cwd: "src", timeoutMs: 500 });
  });

  it("keeps the 50 newest runs", () => {
    for (let index = 0; index <= MAX_STORED_RUNS; index++) store().start(run(`r${index}`));
    expect(store().runs).toHaveLength(MAX_STORED_RUNS);
    expect(store().runs.at(-1)?.requestId).toBe("r1");
  });

  it("keeps the last 20,000 characters of live output, the whole final output", () => {
    store().start(run("a"));
    const head = "h".repeat(5_000);
    const tail = "t".repeat(MAX_LIVE_OUTPUT_CHARS);
    store().appendOutput("a", "stdout", head);
    store().appendOutput("a", "stdout", tail);
    store().appendOutput("a", "stderr", "warn");
    expect(store().runs[0]?.stdout).toBe(tail);
    expect(store().runs[0]?.stderr).toBe("warn");

    store().finish("a", { status: "completed", exitCode: 0, stdout: head + tail });
    expect(store().runs[0]).toMatchObject({
      status: "completed",
      exitCode: 0,
      stdout: head + tail,
    });
    expect(store().runs[0]?.finishedAt).toBeTypeOf("number");
  });

  it("clears the live output when the outcome has none", () => {
    store().start(run("a"));
    store().appendOutput("a", "stdout", "partial");
    store().finish("a", { status: "failed", stdout: undefined, error: "denied" });
    expect(store().runs[0]?.stdout).toBeUndefined();
    expect(store().runs[0]?.error).toBe("denied");
  });

  it("changes nothing for an unknown run or an empty chunk", () => {
    store().start(run("a"));
    const before = store().runs;
    store().appendOutput("nope", "stdout", "x");
    store().appendOutput("a", "stdout", "");
    store().finish("nope", { status: "completed" });
    expect(store().runs).toBe(before);
  });
});
