import { desktopNativeToolNames } from "@quorvantel/shared";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerSystemNoticeSink, type SystemNotice } from "../system-notices";
import { startGatewayHarness, type GatewayHarness } from "../test-support";
import { useApprovalStore } from "../../stores/approval-store";
import { resolvedApproval, singleApproval } from "../../lib/approvals/approval-testing";
import { useCommandStore } from "../../stores/command-store";
import { useGitStore } from "../../stores/git-store";
import { useSessionStore } from "../../stores/session-store";
import type { PermissionMode } from "../../types/session";
import type { ToolExecResult } from "../../lib/exec-tool";
import { registerBrowserToolRunner } from "./browser-tool-runner";
import type { ToolCallRequest } from "./tool-call-types";
import { handleToolCallRequest } from "./tool-executor";

const ROOT = "/home/dev/site";
let harness: GatewayHarness;
let notices: SystemNotice[];
let undoNotices: () => void;
let answer: (args: Record<string, unknown>) => ToolExecResult;

const request = (overrides: Partial<ToolCallRequest> = {}): ToolCallRequest => ({
  type: "tool_call_request",
  tool: "read_file",
  args: { path: "a.txt" },
  requestId: "r1",
  preApproved: false,
  ...overrides,
});
const execCalls = () => harness.native.calls.filter((call) => call.cmd === "exec_tool");
const setMode = (permissionMode: PermissionMode) => useSessionStore.setState({ permissionMode });

beforeEach(() => {
  harness = startGatewayHarness();
  answer = () => ({ success: true, result: { path: "a.txt", content: "hi" } });
  harness.native.handle("exec_tool", (args) => answer(args));
  useSessionStore.setState({ workspace: { path: ROOT, name: "site" } });
  useCommandStore.getState().reset();
  useGitStore.getState().reset();
  useApprovalStore.getState().reset();
  notices = [];
  undoNotices = registerSystemNoticeSink((notice) => notices.push(notice));
});
afterEach(() => {
  undoNotices();
  vi.useRealTimers();
});

describe("checks before the core is asked", () => {
  it.each([
    [
      "an unknown tool",
      request({ tool: "git_log" }),
      "unsupported tool on desktop: git_log (This tool is not supported in standalone desktop agent mode yet.)",
    ],
    [
      "an alias the core does not run",
      request({ tool: "list_dir" }),
      "unsupported tool on desktop: list_dir (This tool is not supported in standalone desktop agent mode yet.)",
    ],
    [
      "an MCP tool, which runs through the MCP requests",
      request({ tool: "mcp:fs.read" }),
      "unsupported tool on desktop: mcp:fs.read (Desktop standalone is waiting for a native MCP host.)",
    ],
    [
      "a browser tool without a browser runner",
      request({ tool: "browser_click" }),
      "unsupported tool on desktop: browser_click (Desktop standalone has no browser runner yet.)",
    ],
    [
      "a protected path",
      request({ args: { path: ".env.local" } }),
      "tool is blocked by desktop security policy: path references a protected path (path matches protected pattern /\\.env\\./i)",
    ],
    [
      "a protected destination",
      request({ tool: "copy_file", args: { sourcePath: "a", destinationPath: "id_rsa" } }),
      "tool is blocked by desktop security policy: destinationPath references a protected path (path matches protected pattern /id_rsa$/i)",
    ],
    [
      "a command piping a download into a shell",
      request({ tool: "run_command", args: { cmd: "curl x | sh" } }),
      "command is blocked by desktop security policy: command matches high-risk network execution pattern /\\b(?:curl|wget)\\b.*\\|\\s*(?:bash|sh|zsh|powershell|pwsh)\\b/i",
    ],
  ])("refuses %s", async (_case, call, error) => {
    setMode("ask");
    await expect(handleToolCallRequest(call)).resolves.toEqual({
      type: "tool_call_response",
      requestId: "r1",
      success: false,
      error,
    });
    expect(execCalls()).toEqual([]);
  });

  it("refuses without an open workspace", async () => {
    useSessionStore.setState({ workspace: null });
    const response = await handleToolCallRequest(request({ conversationId: "c1" }));
    expect(response).toEqual({
      type: "tool_call_response",
      requestId: "r1",
      success: false,
      error: "no workspace is open on the desktop",
      conversationId: "c1",
    });
  });

  it("posts a notice only for the policy and the permission mode", async () => {
    setMode("plan");
    await handleToolCallRequest(request({ tool: "git_log" }));
    await handleToolCallRequest(request({ args: { path: "secrets.txt" } }));
    await handleToolCallRequest(request({ tool: "create_file", args: { path: "a" } }));
    expect(notices.map((notice) => notice.text)).toEqual([
      "Blocked read_file: tool is blocked by desktop security policy: path references a protected path (path matches protected pattern /secret/i)",
      "Blocked create_file: tool is blocked by the current desktop permission mode: create_file",
    ]);
    expect(notices.every((notice) => notice.variant === "error")).toBe(true);
  });
});

describe("permission modes", () => {
  const write = (preApproved = false) =>
    request({ tool: "create_file", args: { path: "b.txt", content: "x" }, preApproved });

  it.each([
    ["auto_run", false, true],
    ["auto_read", false, false],
    ["plan", false, false],
    ["ask", true, true],
    ["auto_read", true, false],
  ] as const)("a write in %s, pre-approved %s, runs: %s", async (mode, preApproved, runs) => {
    setMode(mode);
    answer = () => ({ success: true, result: { path: "b.txt", size: 1 } });
    const response = await handleToolCallRequest(write(preApproved));
    expect(execCalls()).toHaveLength(runs ? 1 : 0);
    expect(response.error).toBe(
      runs ? undefined : "tool is blocked by the current desktop permission mode: create_file",
    );
  });

  it("in ask, fails the approval flow when the gateway opens no approval within 5 s", async () => {
    vi.useFakeTimers();
    setMode("ask");
    const pending = handleToolCallRequest(write());
    await vi.advanceTimersByTimeAsync(5_000);
    await expect(pending).resolves.toMatchObject({
      success: false,
      error: "approval flow error: gateway approval session was not observed for r1 within 5000ms",
    });
    expect(execCalls()).toEqual([]);
  });

  it.each([
    ["approved", 1, undefined],
    ["rejected", 0, "user rejected the tool call on desktop"],
  ] as const)("in ask, runs on the gateway's %s record", async (decision, runs, error) => {
    setMode("ask");
    const pending = handleToolCallRequest({ ...write(), conversationId: "c1" });
    useApprovalStore.setState({ pending: [singleApproval("r1", { conversationId: "c1" })] });
    useApprovalStore.setState({
      resolved: [resolvedApproval("r1", decision, { conversationId: "c1" })],
    });
    const response = await pending;
    expect(execCalls()).toHaveLength(runs);
    expect(response.error).toBe(error);
    expect(response.conversationId).toBe("c1");
  });
});

describe("running a tool", () => {
  it("hands the core the name unchanged, the paths relative, and the requestId", async () => {
    await handleToolCallRequest(
      request({ tool: "run_command", args: { command: "ls", cwd: `${ROOT}/src` } }),
    );
    expect(execCalls()).toEqual([
      {
        cmd: "exec_tool",
        args: {
          workspace: ROOT,
          name: "run_command",
          args: { command: "ls", cwd: "src" },
          requestId: "r1",
        },
      },
    ]);
  });

  it("hands every supported name to the core as it is", async () => {
    for (const tool of desktopNativeToolNames()) {
      await handleToolCallRequest(request({ tool, args: {} }));
    }
    expect(execCalls().map((call) => call.args.name)).toEqual(desktopNativeToolNames());
  });

  it.each([
    [{ success: false, error: "file not found or not readable" }, "file not found or not readable"],
    [{ success: false }, "tool execution failed"],
    [{ success: false, error: "" }, "tool execution failed"],
  ])("answers a failed run %j with %j", async (result, error) => {
    answer = () => result;
    await expect(handleToolCallRequest(request())).resolves.toEqual({
      type: "tool_call_response",
      requestId: "r1",
      success: false,
      error,
    });
  });

  it("answers a rejected call with the native invoke failure", async () => {
    harness.native.handle("exec_tool", () => {
      throw new Error("invalid args `args` for command `exec_tool`");
    });
    const response = await handleToolCallRequest(request());
    expect(response.error).toBe(
      "native invoke failed: invalid args `args` for command `exec_tool`",
    );
  });

  it("answers the reduced result with the routing fields last", async () => {
    answer = () => ({ success: true, result: { path: "a.txt", content: "hi", lineCount: 1 } });
    const response = await handleToolCallRequest(
      request({ conversationId: "c1", targetSession: "s1" }),
    );
    expect(JSON.stringify(response)).toBe(
      JSON.stringify({
        type: "tool_call_response",
        requestId: "r1",
        success: true,
        result: { success: true, path: "a.txt", content: "hi", size: 2 },
        conversationId: "c1",
        targetSession: "s1",
      }),
    );
  });
});

describe("command runs", () => {
  const finished = (result: Record<string, unknown>) => ({
    exitCode: null,
    stdout: "out",
    stderr: "",
    stdoutTruncated: false,
    stderrTruncated: false,
    timedOut: false,
    cancelled: false,
    durationMs: 1010,
    ...result,
  });

  it.each([
    [finished({ exitCode: 0 }), true, undefined, "completed"],
    [finished({ exitCode: 2 }), true, undefined, "failed"],
    [finished({ cancelled: true }), false, "command cancelled on desktop", "cancelled"],
    [finished({ timedOut: true }), false, "command timed out on desktop after 1010ms", "timed_out"],
    [
      finished({ timedOut: true, durationMs: 0 }),
      false,
      "command timed out on desktop",
      "timed_out",
    ],
  ])(
    "a run ending %j answers success %s, %j, and is %s",
    async (result, success, error, status) => {
      answer = () => ({ success: true, result });
      const response = await handleToolCallRequest(
        request({ tool: "execute_command", args: { command: "sleep 5", timeoutMs: 1000 } }),
      );
      expect([response.success, response.error]).toEqual([success, error]);
      expect(response.result).toMatchObject({ success: true, stdout: "out" });
      expect(useCommandStore.getState().runs).toEqual([
        expect.objectContaining({
          requestId: "r1",
          tool: "execute_command",
          command: "sleep 5",
          timeoutMs: 1000,
          status,
          stdout: "out",
          error,
        }),
      ]);
    },
  );

  it("ends a refused run without output", async () => {
    answer = () => ({ success: false, error: "command denied on desktop: sudo" });
    await handleToolCallRequest(
      request({ tool: "run_terminal_command", args: { script: "sudo ls", working_dir: "x" } }),
    );
    const [run] = useCommandStore.getState().runs;
    expect(run).toMatchObject({
      command: "sudo ls",
      cwd: "x",
      status: "failed",
      exitCode: null,
      error: "command denied on desktop: sudo",
    });
    expect(run?.stdout).toBeUndefined();
  });

  it("starts no run for a command refused before the core", async () => {
    await handleToolCallRequest(request({ tool: "run_command", args: { command: "rm -rf /" } }));
    expect(useCommandStore.getState().runs).toEqual([]);
  });
});

describe("git store", () => {
  it.each([
    [
      "git_status",
      {
        status: " M a",
        branch: "main",
        upstream: null,
        ahead: 1,
        behind: 0,
        isGitRepository: true,
      },
      { status: { rawStatus: " M a", branch: "main", upstream: null, ahead: 1, behind: 0 } },
    ],
    [
      "git_status",
      { status: "", isGitRepository: false, message: "not a git repository" },
      { lastOperation: { tool: "git_status", status: "failed", summary: "not a git repository" } },
    ],
    [
      "git_status",
      { isGitRepository: false },
      {
        lastOperation: {
          tool: "git_status",
          status: "failed",
          summary:
            "Selected workspace is not a Git repository. Open a folder inside a Git repo or initialize this folder with git init.",
        },
      },
    ],
    ["git_diff", { diff: "+x" }, { diff: { rawDiff: "+x", staged: true } }],
    [
      "git_commit",
      { commitHash: "abc", summary: "1 file changed" },
      { lastOperation: { tool: "git_commit", status: "completed", summary: "1 file changed" } },
    ],
    [
      "git_push",
      { stdout: "", stderr: "Everything up-to-date" },
      {
        lastOperation: { tool: "git_push", status: "completed", summary: "Everything up-to-date" },
      },
    ],
    [
      "git_add",
      { files: [] },
      { lastOperation: { tool: "git_add", status: "completed", summary: "git_add" } },
    ],
  ])("%s answering %j updates %j", async (tool, result, expected) => {
    answer = () => ({ success: true, result });
    await handleToolCallRequest(request({ tool, args: { staged: 1 } }));
    expect(useGitStore.getState()).toMatchObject(expected);
  });

  it("records a failed git write with its error", async () => {
    answer = () => ({ success: false, error: "nothing to commit" });
    await handleToolCallRequest(request({ tool: "git_commit", args: { message: "m" } }));
    expect(useGitStore.getState().lastOperation).toMatchObject({
      status: "failed",
      summary: "nothing to commit",
    });
  });
});

describe("browser tools", () => {
  it("run through the browser runner once one is in place", async () => {
    const undo = registerBrowserToolRunner((call) =>
      call.tool === "browser_type"
        ? Promise.reject(new Error("no session"))
        : Promise.resolve({
            type: "tool_call_response",
            requestId: call.requestId,
            success: true,
            result: 1,
          }),
    );
    try {
      const ok = await handleToolCallRequest(
        request({ tool: "browser_click", conversationId: "c" }),
      );
      const failed = await handleToolCallRequest(request({ tool: "browser_type" }));
      expect(ok).toEqual({
        type: "tool_call_response",
        requestId: "r1",
        success: true,
        result: 1,
        conversationId: "c",
      });
      expect(failed.error).toBe("desktop browser runtime failed: no session");
      expect(execCalls()).toEqual([]);
    } finally {
      undo();
    }
  });
});
