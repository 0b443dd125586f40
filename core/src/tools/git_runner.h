#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

// How the agent's git tools run git and check what they hand it.
namespace qv::tools {

/// The answer of every git tool run outside a repository.
inline constexpr std::string_view NOT_A_GIT_REPOSITORY =
    "Selected workspace is not a Git repository. Open a folder inside a Git repo or initialize "
    "this folder with git init.";

struct GitOutput {
  std::string stdout_text;
  std::string stderr_text;
};

/// Runs git (from the PATH) in dir with the program's environment and GIT_TERMINAL_PROMPT=0,
/// input empty. Both streams, lossily decoded, when it exits with 0; else git's own trimmed
/// words (standard error, else standard output), else "git exited with status Some(<code>)"
/// ("None" when a signal ended it). "git failed to start: <os error>" when it cannot start.
Result<GitOutput> run_git(const std::filesystem::path& dir, std::vector<std::string> args);

/// git's trimmed standard output, or nothing when git fails or prints only white space.
std::optional<std::string> git_output_trimmed(const std::filesystem::path& dir,
                                              std::vector<std::string> args);

/// The canonical folder a git tool or shell command runs in: the workspace root for an absent,
/// blank or "." dir, else an existing folder inside the workspace.
Result<std::filesystem::path> resolve_working_dir(std::string_view workspace,
                                                  const std::optional<std::string>& dir);

/// The repository's top-level folder, or NOT_A_GIT_REPOSITORY.
Result<std::string> git_toplevel_or_error(const std::filesystem::path& dir);

/// A remote or branch name: nothing when absent or blank, the trimmed name, or "git <label> is
/// invalid" for a name git would read as an option (or one holding NUL).
Result<std::optional<std::string>> validate_git_ref_arg(const std::optional<std::string>& value,
                                                        std::string_view label);

/// An existing path inside the workspace (tried under dir first, then under the workspace
/// root), expressed relative to dir for git.
Result<std::string> validate_git_path(std::string_view workspace, const std::filesystem::path& dir,
                                      std::string_view text);

/// validate_git_path for each path in order; the first failure is the answer.
Result<std::vector<std::string>> validate_git_paths(std::string_view workspace,
                                                    const std::filesystem::path& dir,
                                                    const std::vector<std::string>& texts);

}  // namespace qv::tools
