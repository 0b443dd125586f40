#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "support/json_decoder.h"
#include "support/result.h"

// Work-unit worktrees: a second working folder of the workspace's repository on a branch of
// its own, in the ".quorvantel-worktrees" folder beside the workspace.
namespace qv::workspace_git {

/// The folder beside every workspace of a parent folder that holds their worktrees.
inline constexpr std::string_view kWorktreesFolderName = ".quorvantel-worktrees";

struct WorkspaceWorktreeCreateArgs {
  std::string branch_name;
  /// Absent means "HEAD".
  std::optional<std::string> base_ref;
  /// Absent or blank means the default folder.
  std::optional<std::string> path;

  static constexpr std::string_view json_name = "WorkspaceWorktreeCreateArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("branchName", &WorkspaceWorktreeCreateArgs::branch_name),
                           json::field("baseRef", &WorkspaceWorktreeCreateArgs::base_ref),
                           json::field("path", &WorkspaceWorktreeCreateArgs::path));
  }
};

struct WorkspaceWorktreeRemoveArgs {
  std::string path;

  static constexpr std::string_view json_name = "WorkspaceWorktreeRemoveArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("path", &WorkspaceWorktreeRemoveArgs::path));
  }
};

/// The answer of both commands; remove leaves the branch and base empty.
struct WorkspaceWorktreeResult {
  std::string path;
  std::string branch_name;
  std::string base_ref;
};

void to_json(nlohmann::ordered_json& out, const WorkspaceWorktreeResult& result);

/// `<parent of root>/.quorvantel-worktrees/<root's name>-<branch with every character but
/// ASCII letters and digits hyphenated>`.
std::filesystem::path default_worktree_folder(const std::filesystem::path& canonical_root,
                                              std::string_view branch);

/// Checks the workspace and the refs, then answers the worktree folder: an existing one only
/// when git lists it as this repository's worktree on that branch, else a new one made by
/// `git worktree add -B`. The folder must lie inside ".quorvantel-worktrees" beside the
/// workspace.
Result<WorkspaceWorktreeResult> create_worktree(std::string_view workspace,
                                                const WorkspaceWorktreeCreateArgs& args);

/// Removes the worktree at path (inside ".quorvantel-worktrees" beside the workspace) with
/// `git worktree remove --force`, or answers at once when the folder is gone already.
Result<WorkspaceWorktreeResult> remove_worktree(std::string_view workspace,
                                                const WorkspaceWorktreeRemoveArgs& args);

}  // namespace qv::workspace_git
