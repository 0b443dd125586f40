#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

// The checks every workspace git command starts with, and what it asks the repository.
namespace qv::workspace_git {

/// "<label> must not contain a NUL byte" when the value holds one: git and the file system
/// would silently read only what comes before it.
Result<Ok> refuse_nul(std::string_view value, std::string_view label);

/// The canonical form of path (links resolved, must exist), once git confirms it lies inside a
/// working tree; a subfolder of a repository stays that subfolder. "Workspace path is not
/// accessible: <system error>", or git's own text when it is no repository.
Result<std::filesystem::path> resolve_workspace_root(std::string_view path);

/// The trimmed ref, or "<label> is required" (blank) or "<label> is not a safe git ref" (a line
/// break, a NUL byte or ".." inside, a leading "-" or a trailing "/").
Result<std::string> validate_git_ref(std::string_view value, std::string_view label);

/// The commit HEAD names in directory.
Result<std::string> git_rev_parse_head(const std::filesystem::path& directory);

/// Succeeds when directory lies inside a git working tree.
Result<Ok> git_show_toplevel(const std::filesystem::path& directory);

/// One working tree git knows for a repository.
struct ListedWorktree {
  std::string path;
  /// "refs/heads/<name>"; empty when detached or bare.
  std::string branch;
};

/// The working trees of directory's repository, the main one first, as git lists them.
Result<std::vector<ListedWorktree>> list_worktrees(const std::filesystem::path& directory);

/// The listed working tree whose folder, links resolved, is the canonical folder; null when
/// there is none.
const ListedWorktree* find_listed_worktree(const std::vector<ListedWorktree>& listed,
                                           const std::filesystem::path& folder);

/// True when path is root or lies below it, compared by whole components.
bool is_within(const std::filesystem::path& root, const std::filesystem::path& path);

/// The folder a checkpoint command works in: requested when it is the workspace, a folder
/// inside it, or a working tree of the workspace's repository (links resolved), and inside a
/// working tree; otherwise a refusal, before git runs in it.
Result<std::filesystem::path> resolve_work_folder(std::string_view workspace,
                                                  std::string_view requested);

}  // namespace qv::workspace_git
