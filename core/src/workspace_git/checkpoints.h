#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json_decoder.h"
#include "support/result.h"

// Checkpoints of a work unit and the two guarded steps that roll it back to one: a preview of
// the patch from the current commit to the checkpoint, and the apply of such a patch to the
// working folder. A checkpoint is only the commit HEAD names; the gateway keeps the records.
namespace qv::workspace_git {

/// The most of git's patch a preview answers.
inline constexpr std::size_t kMaxPreviewPatchBytes = 1'048'576;
/// The largest patch (trimmed) an apply accepts.
inline constexpr std::size_t kMaxApplyPatchBytes = 2'097'152;

struct WorkspaceCheckpointCreateArgs {
  std::optional<std::string> worktree_path;

  static constexpr std::string_view json_name = "WorkspaceCheckpointCreateArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        json::field("worktreePath", &WorkspaceCheckpointCreateArgs::worktree_path));
  }
};

struct WorkspaceCheckpointResult {
  std::string ref_sha;
};

struct WorkspaceCheckpointRestorePreviewArgs {
  std::string ref_sha;
  std::optional<std::string> worktree_path;

  static constexpr std::string_view json_name = "WorkspaceCheckpointRestorePreviewArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        json::field("refSha", &WorkspaceCheckpointRestorePreviewArgs::ref_sha),
        json::field("worktreePath", &WorkspaceCheckpointRestorePreviewArgs::worktree_path));
  }
};

struct WorkspaceCheckpointRestorePreviewResult {
  std::string base_ref;
  std::string target_ref;
  std::string diff;
  std::vector<std::string> changed_files;
  bool truncated = false;
};

struct WorkspaceCheckpointRestoreApplyArgs {
  std::string diff;
  std::string worktree_path;

  static constexpr std::string_view json_name = "WorkspaceCheckpointRestoreApplyArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(
        json::field("diff", &WorkspaceCheckpointRestoreApplyArgs::diff),
        json::field("worktreePath", &WorkspaceCheckpointRestoreApplyArgs::worktree_path));
  }
};

struct WorkspaceCheckpointRestoreApplyResult {
  std::string pre_apply_ref;
  std::string post_apply_ref;
  std::vector<std::string> changed_files;
};

void to_json(nlohmann::ordered_json& out, const WorkspaceCheckpointResult& result);
void to_json(nlohmann::ordered_json& out, const WorkspaceCheckpointRestorePreviewResult& result);
void to_json(nlohmann::ordered_json& out, const WorkspaceCheckpointRestoreApplyResult& result);

/// The commit HEAD names in the work folder (worktreePath, else the workspace).
Result<WorkspaceCheckpointResult> create_checkpoint(std::string_view workspace,
                                                    const WorkspaceCheckpointCreateArgs& args);

/// The patch from HEAD to the checkpoint's commit in the work folder, cut after
/// kMaxPreviewPatchBytes bytes (git is ended then), with the paths that differ.
Result<WorkspaceCheckpointRestorePreviewResult> restore_preview(
    std::string_view workspace, const WorkspaceCheckpointRestorePreviewArgs& args);

/// Checks the patch with `git apply --check`, then writes it into the worktree's files;
/// nothing is staged or committed.
Result<WorkspaceCheckpointRestoreApplyResult> restore_apply(
    std::string_view workspace, const WorkspaceCheckpointRestoreApplyArgs& args);

}  // namespace qv::workspace_git
