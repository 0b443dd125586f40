import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deliver, startGatewayHarness, type GatewayHarness } from "../test-support";
import { useGitStore } from "../../stores/git-store";
import { useSessionStore } from "../../stores/session-store";
import type { ToolExecResult } from "../../lib/exec-tool";
import { parseGitStatusChanges } from "./tool-relays";

let harness: GatewayHarness;
let answer: (args: Record<string, unknown>) => ToolExecResult;

const execArgs = () =>
  harness.native.calls.filter((call) => call.cmd === "exec_tool").map((call) => call.args);

beforeEach(() => {
  harness = startGatewayHarness();
  harness.native.handle("exec_tool", (args) => answer(args));
  useSessionStore.setState({ workspace: { path: "/w", name: "w" }, permissionMode: "auto_run" });
  useGitStore.getState().reset();
});
afterEach(() => vi.restoreAllMocks());

const commandResult = (exitCode: number | null, stdout = "") => ({
  success: true,
  result: { exitCode, stdout, stderr: "", timedOut: false, cancelled: false, durationMs: 7 },
});

describe("terminal operation relay", () => {
  it.each([
    [
      "a command exiting 2",
      { command: "exit 2" },
      () => commandResult(2),
      { success: true, stdout: "", stderr: "", exitCode: 2, executionTime: 7 },
    ],
    [
      "no command",
      {},
      () => commandResult(0),
      {
        success: false,
        stdout: "",
        stderr: "",
        exitCode: 1,
        executionTime: 0,
        error: "Missing command for terminal operation",
      },
    ],
    [
      "a refusal of the core",
      { command: "sudo rm -rf x" },
      () => ({ success: false, error: "command denied on desktop: sudo rm -rf" }),
      {
        success: false,
        stdout: "",
        stderr: "",
        exitCode: 1,
        executionTime: 0,
        error: "command denied on desktop: sudo rm -rf",
      },
    ],
    [
      "a result without an exit code",
      { command: "true" },
      () => commandResult(null, "ok"),
      { success: true, stdout: "ok", stderr: "", exitCode: 0, executionTime: 7 },
    ],
  ])("answers %s", async (_case, data, result, fields) => {
    answer = result;
    deliver({ type: "terminal_operation_request", data: { requestId: "op1", ...data } });
    await vi.waitFor(() => expect(harness.sent()).toHaveLength(1));
    const fieldsWithId = { requestId: "op1", ...fields };
    expect(harness.sent()[0]).toEqual({
      type: "terminal_operation_response",
      ...fieldsWithId,
      data: fieldsWithId,
    });
  });

  it.each([
    [{ timeoutMs: 0 }, {}],
    [{ timeout: 5000, timeoutMs: 9000 }, { timeoutMs: 5000 }],
    [{ timeout: "5000", timeoutMs: 9000 }, { timeoutMs: 9000 }],
    [
      { cwd: "/w/src", env: { A: "1" } },
      { cwd: "src", env: { A: "1" } },
    ],
  ])("passes %j to the runner as %j", async (data, args) => {
    answer = () => commandResult(0);
    deliver({
      type: "terminal_operation_request",
      data: { requestId: "op1", command: "ls", ...data },
    });
    await vi.waitFor(() => expect(harness.sent()).toHaveLength(1));
    expect(execArgs()).toEqual([
      {
        workspace: "/w",
        name: "execute_command",
        args: { command: "ls", ...args },
        requestId: "op1",
      },
    ]);
  });

  it('runs under "unknown" without a requestId, and is refused by the permission mode', async () => {
    useSessionStore.setState({ permissionMode: "plan" });
    deliver({ type: "terminal_operation_request", data: { command: "ls" } });
    await vi.waitFor(() => expect(harness.sent()).toHaveLength(1));
    expect(harness.sent()[0]).toMatchObject({
      requestId: "unknown",
      success: false,
      exitCode: 1,
      error: "tool is blocked by the current desktop permission mode: execute_command",
    });
  });
});

describe("git status relay", () => {
  it("answers the changes, the branch and the raw status, and updates the git store", async () => {
    useSessionStore.setState({ permissionMode: "plan" });
    const status = " M src/a.ts\n?? new.txt\n";
    answer = () => ({ success: true, result: { status, branch: "main", isGitRepository: true } });
    deliver({ type: "git.status", requestId: "g1", data: { requestId: "g1" } });
    await vi.waitFor(() => expect(harness.sent()).toHaveLength(1));
    expect(harness.sent()[0]).toEqual({
      type: "git.status.result",
      data: {
        requestId: "g1",
        success: true,
        branch: "main",
        changes: [
          { status: "M", path: "src/a.ts" },
          { status: "??", path: "new.txt" },
        ],
        rawStatus: status,
      },
    });
    expect(useGitStore.getState().status?.rawStatus).toBe(status);
  });

  it("answers without a workspace, under a fresh id when none was given", async () => {
    useSessionStore.setState({ workspace: null });
    deliver({ type: "git.status", data: {} });
    await vi.waitFor(() => expect(harness.sent()).toHaveLength(1));
    const { data } = harness.sent()[0] as { data: Record<string, unknown> };
    expect(data).toEqual({
      requestId: expect.stringMatching(/^[0-9a-f-]{36}$/) as string,
      success: false,
      changes: [],
      rawStatus: "",
      error: "no workspace is open on the desktop",
    });
  });

  it.each([
    [
      " M src/a.ts\n?? new.txt",
      [
        ["M", "src/a.ts"],
        ["??", "new.txt"],
      ],
    ],
    ["R  old -> new", [["R", "old -> new"]]],
    ["  x", [["??", "  x"]]],
    ["\n\n A b  \r\n", [["A", "b"]]],
    ["", []],
  ])("reads %j", (status, changes) => {
    expect(parseGitStatusChanges(status).map((change) => [change.status, change.path])).toEqual(
      changes,
    );
  });
});
