// What a tool run changes in the page besides its answer: the conversation's card of a call
// that waited for approval, the command store's record of a shell run, and the git store after
// the agent's git tools.
import { useCommandStore } from "../../stores/command-store";
import { useGitStore } from "../../stores/git-store";
import { toolApprovalExecuting, toolApprovalFinished } from "./tool-approval-items";
import type { ToolCallRequest, ToolCallResponse } from "./tool-call-types";
import {
  commandOf,
  commandRunStatus,
  firstFiniteNumber,
  firstText,
  isCommandTool,
} from "./tool-results";

const NOT_A_REPOSITORY =
  "Selected workspace is not a Git repository. Open a folder inside a Git repo or initialize this folder with git init.";

type Result = Record<string, unknown>;

const textOr = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);
const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);
const numberOrNull = (value: unknown) => (typeof value === "number" ? value : null);
const textOrUndefined = (value: unknown) => (typeof value === "string" ? value : undefined);
const booleanOrUndefined = (value: unknown) => (typeof value === "boolean" ? value : undefined);

export function startToolExecution(request: ToolCallRequest): void {
  toolApprovalExecuting(request);
  const { tool, args, requestId } = request;
  if (!isCommandTool(tool)) return;
  const cwd = firstText(args, ["cwd", "workingDir", "working_dir"]);
  const timeoutMs = firstFiniteNumber(args, ["timeoutMs", "timeout", "timeout_ms"]);
  useCommandStore.getState().start({
    requestId,
    tool,
    command: commandOf(args),
    ...(cwd === undefined ? {} : { cwd }),
    ...(timeoutMs === undefined ? {} : { timeoutMs }),
  });
}

function firstSummary(response: ToolCallResponse, result: Result, tool: string): string {
  for (const value of [response.error, result.summary, result.stdout, result.stderr]) {
    if (typeof value === "string" && value !== "") return value;
  }
  return tool;
}

function updateGitStore(request: ToolCallRequest, response: ToolCallResponse, result: Result) {
  const git = useGitStore.getState();
  const { tool } = request;
  if (tool === "git_status" && response.success) {
    if (result.isGitRepository === false) {
      const message = textOrUndefined(result.message);
      git.recordOperation({ tool, status: "failed", summary: message ?? NOT_A_REPOSITORY });
      return;
    }
    git.updateStatus({
      rawStatus: textOr(result.status, ""),
      branch: textOrNull(result.branch),
      upstream: textOrNull(result.upstream),
      ahead: numberOrNull(result.ahead),
      behind: numberOrNull(result.behind),
    });
    return;
  }
  if (tool === "git_diff" && response.success) {
    git.updateDiff(textOr(result.diff, ""), Boolean(request.args.staged));
    return;
  }
  if (["git_add", "git_commit", "git_pull", "git_push"].includes(tool)) {
    git.recordOperation({
      tool,
      status: response.success ? "completed" : "failed",
      summary: firstSummary(response, result, tool),
    });
  }
}

export function finishToolExecution(
  request: ToolCallRequest,
  response: ToolCallResponse,
  result: Result,
): void {
  toolApprovalFinished(request, response);
  updateGitStore(request, response, result);
  if (!isCommandTool(request.tool)) return;
  useCommandStore.getState().finish(request.requestId, {
    status: commandRunStatus(result, response.success, response.error),
    exitCode: numberOrNull(result.exitCode),
    stdout: textOrUndefined(result.stdout),
    stderr: textOrUndefined(result.stderr),
    stdoutTruncated: booleanOrUndefined(result.stdoutTruncated),
    stderrTruncated: booleanOrUndefined(result.stderrTruncated),
    error: response.error,
  });
}
