#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "support/result.h"

// How the workspace's own git work (work-unit worktrees, checkpoints, restore, clone) runs git.
// The agent's git tools have a runner of their own with other texts (tools/git_runner.h).
namespace qv::workspace_git {

/// The program's environment without the token and askpass variables, and with
/// GIT_TERMINAL_PROMPT=0: git uses only credentials it finds itself and never waits for a
/// password.
Environment git_environment();

/// `git -C <directory>` with git_environment(), standard input from /dev/null; the caller
/// appends the step's arguments.
ProcessOptions git_command(const std::filesystem::path& directory);

/// How a step names itself in its failure texts.
struct GitStep {
  /// Named in git_exit_error: "git rev-parse HEAD".
  std::string_view label;
  /// Followed by ": <system error>" when git cannot be started or waited for.
  std::string_view start_failure;
};

/// The steps the workspace's git work runs, each with its texts.
namespace steps {
inline constexpr GitStep kHead{"git rev-parse HEAD", "git rev-parse HEAD failed to start"};
inline constexpr GitStep kCheckpointHead{"git rev-parse HEAD", "git rev-parse failed to start"};
inline constexpr GitStep kTopLevel{"git rev-parse --show-toplevel",
                                   "git rev-parse failed to start"};
inline constexpr GitStep kVerifyCheckpoint{"git rev-parse --verify checkpoint",
                                           "git rev-parse checkpoint failed to start"};
inline constexpr GitStep kChangedNames{"git diff --name-only",
                                       "git diff --name-only failed to start"};
inline constexpr GitStep kBinaryDiff{"git diff", "git diff failed to start"};
inline constexpr GitStep kWorktreeAdd{"git worktree add", "git worktree add failed to start"};
inline constexpr GitStep kWorktreeRemove{"git worktree remove",
                                         "git worktree remove failed to start"};
inline constexpr GitStep kWorktreeList{"git worktree list", "git worktree list failed to start"};
inline constexpr GitStep kClone{"git clone", "git clone failed to start"};
}  // namespace steps

/// The text of a step that did not exit with code 0: git's trimmed standard error, else its
/// trimmed standard output, else "<label> exited with status Some(<code>)" (or "None" when a
/// signal ended it).
std::string git_exit_error(std::string_view label, const ProcessOutput& output);

/// "<start failure>: <system error>".
std::string git_start_error(const GitStep& step, const std::error_code& error);

/// Runs a prepared git child to its end; its standard output bytes, or the step's failure text.
/// With a limit, output past it is not kept and ends git (ProcessOutput::stdout_cut), which
/// counts as success.
Result<ProcessOutput> run_git(const GitStep& step, ProcessOptions command,
                              std::size_t stdout_limit = kKeepAllOutput);

/// `git -C <directory> <args>` as a step; its standard output bytes, or the failure text.
Result<std::string> run_git_step(const GitStep& step, const std::filesystem::path& directory,
                                 std::vector<std::string> args);

/// run_git_step's standard output, decoded and trimmed.
Result<std::string> run_git_step_trimmed(const GitStep& step,
                                         const std::filesystem::path& directory,
                                         std::vector<std::string> args);

/// Text read from git: invalid UTF-8 replaced by U+FFFD, Unicode white space trimmed.
std::string decoded_trimmed(std::string_view bytes);

}  // namespace qv::workspace_git
