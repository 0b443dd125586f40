#include <string>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "workspace_git/checkpoints.h"
#include "workspace_git/git_runner.h"
#include "workspace_git/patch_text.h"
#include "workspace_git/repository.h"

namespace qv::workspace_git {
namespace fs = std::filesystem;

namespace {

// The patch goes to git's standard input while git's output is read; a git that stops reading
// (it ended early) gives the write-failure text, never a signal to this process.
Result<Ok> apply_restore_patch(const fs::path& directory, const std::string& patch,
                               bool check_only) {
  ProcessOptions command = git_command(directory);
  command.args.emplace_back("apply");
  if (check_only) {
    command.args.emplace_back("--check");
  }
  auto ran = run_to_completion(std::move(command), patch);
  if (!ran) {
    return err("git apply failed to start: " + os_error_text(ran.error()));
  }
  const ProcessOutput& output = ran.value();
  if (output.input_error) {
    return err("Could not write restore patch to git apply: " + os_error_text(output.input_error));
  }
  if (!output.status.success()) {
    return err(git_exit_error(check_only ? "git apply --check" : "git apply", output));
  }
  return Ok{};
}

// git reads a text patch whose last line lost its line feed as corrupt, and trimming the
// patch would also drop a blank last context line: git gets the diff as received, ended by a
// line feed.
std::string patch_for_git(const std::string& diff) {
  std::string patch = diff;
  if (!patch.ends_with('\n')) {
    patch += '\n';
  }
  return patch;
}

// Refused before git is started.
Result<Ok> check_patch_size(std::string_view trimmed) {
  if (trimmed.empty()) {
    return err("Restore apply diff is required.");
  }
  if (trimmed.size() > kMaxApplyPatchBytes) {
    return err("Restore apply diff exceeds the safety limit.");
  }
  return Ok{};
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const WorkspaceCheckpointRestoreApplyResult& result) {
  out = nlohmann::ordered_json{{"preApplyRef", result.pre_apply_ref},
                               {"postApplyRef", result.post_apply_ref},
                               {"changedFiles", result.changed_files}};
}

Result<WorkspaceCheckpointRestoreApplyResult> restore_apply(
    std::string_view workspace, const WorkspaceCheckpointRestoreApplyArgs& args) {
  const std::string_view trimmed = trim_unicode_whitespace(args.diff);
  if (auto checked = check_patch_size(trimmed); !checked) {
    return Err{std::move(checked).error()};
  }
  auto folder = resolve_work_folder(workspace, args.worktree_path);
  if (!folder) {
    return Err{std::move(folder).error()};
  }
  auto pre_apply = git_rev_parse_head(folder.value());
  if (!pre_apply) {
    return Err{std::move(pre_apply).error()};
  }
  const std::string patch = patch_for_git(args.diff);
  for (const bool check_only : {true, false}) {
    if (auto applied = apply_restore_patch(folder.value(), patch, check_only); !applied) {
      return Err{std::move(applied).error()};
    }
  }
  auto post_apply = git_rev_parse_head(folder.value());
  if (!post_apply) {
    return Err{std::move(post_apply).error()};
  }
  return WorkspaceCheckpointRestoreApplyResult{
      std::move(pre_apply.value()), std::move(post_apply.value()), diff_changed_files(trimmed)};
}

}  // namespace qv::workspace_git
