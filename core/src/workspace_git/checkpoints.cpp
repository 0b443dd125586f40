/*
 * Answers which commit a work folder stands on, and previews the patch that leads from there to a
 * recorded commit. Both entry points first settle the folder through resolve_work_folder, then run
 * their git steps one after another; the first failure ends the call and its text is passed on
 * unchanged. A preview turns both ends into commit ids before comparing them, so the file names
 * and the patch describe the same pair. The git commands run here only read the repository.
 */
#include "workspace_git/checkpoints.h"

#include "support/utf8_text.h"
#include "workspace_git/git_runner.h"
#include "workspace_git/patch_text.h"
#include "workspace_git/repository.h"

namespace qv::workspace_git {
namespace fs = std::filesystem;

namespace {

// worktreePath when it holds more than white space (taken as given), else the workspace.
Result<fs::path> checkpoint_folder(std::string_view workspace,
                                   const std::optional<std::string>& worktree_path) {
  // A blank path such as "  " counts as not given, so the workspace itself is requested. Trimming
  // serves this test alone; a given path goes on with its spaces, since they can belong to a
  // folder's name.
  const bool given = worktree_path && !trim_unicode_whitespace(*worktree_path).empty();
  return resolve_work_folder(workspace, given ? std::string_view(*worktree_path) : workspace);
}

struct PreviewPatch {
  std::string diff;
  bool truncated = false;
};

// git's patch from base to target, of which only the first kMaxPreviewPatchBytes are kept:
// git is ended as soon as it writes more, so a large binary change never fills memory.
Result<PreviewPatch> preview_patch(const fs::path& folder, const std::string& base,
                                   const std::string& target) {
  ProcessOptions command = git_command(folder);
  // The arguments go after the "-C <folder>" that git_command put there. With base before target,
  // the patch's added lines are those the target has and HEAD lacks.
  command.args.insert(command.args.end(), {"diff", "--binary", base, target});
  auto ran = run_git(steps::kBinaryDiff, std::move(command), kMaxPreviewPatchBytes);
  if (!ran) {
    return Err{std::move(ran).error()};
  }
  // The cut can fall inside a line or a multi-byte character. Broken bytes are replaced because
  // JSON text must be UTF-8; each replacement takes three bytes, so diff can end up longer than
  // the limit.
  return PreviewPatch{lossy_utf8(ran.value().stdout_text), ran.value().stdout_cut};
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const WorkspaceCheckpointResult& result) {
  out = nlohmann::ordered_json{{"refSha", result.ref_sha}};
}

void to_json(nlohmann::ordered_json& out, const WorkspaceCheckpointRestorePreviewResult& result) {
  out = nlohmann::ordered_json{{"baseRef", result.base_ref},
                               {"targetRef", result.target_ref},
                               {"diff", result.diff},
                               {"changedFiles", result.changed_files},
                               {"truncated", result.truncated}};
}

Result<WorkspaceCheckpointResult> create_checkpoint(std::string_view workspace,
                                                    const WorkspaceCheckpointCreateArgs& args) {
  auto folder = checkpoint_folder(workspace, args.worktree_path);
  if (!folder) {
    return Err{std::move(folder).error()};
  }
  // In a repository without a commit HEAD names nothing, and git's error is answered.
  auto head = run_git_step_trimmed(steps::kCheckpointHead, folder.value(), {"rev-parse", "HEAD"});
  if (!head) {
    return Err{std::move(head).error()};
  }
  return WorkspaceCheckpointResult{std::move(head.value())};
}

Result<WorkspaceCheckpointRestorePreviewResult> restore_preview(
    std::string_view workspace, const WorkspaceCheckpointRestorePreviewArgs& args) {
  auto folder = checkpoint_folder(workspace, args.worktree_path);
  if (!folder) {
    return Err{std::move(folder).error()};
  }
  // Checked before any git step, as a value starting with "-" would be read as an option.
  auto ref = validate_git_ref(args.ref_sha, "checkpoint ref");
  if (!ref) {
    return Err{std::move(ref).error()};
  }
  auto base = git_rev_parse_head(folder.value());
  if (!base) {
    return Err{std::move(base).error()};
  }
  // "^{commit}" follows an annotated tag to its commit and makes git refuse a tree or a blob, so
  // target holds a commit id even when the caller sent a tag or branch name.
  auto target = run_git_step_trimmed(steps::kVerifyCheckpoint, folder.value(),
                                     {"rev-parse", "--verify", ref.value() + "^{commit}"});
  if (!target) {
    return Err{std::move(target).error()};
  }
  // A separate diff without an output limit, so the list of names stays complete when the patch is
  // cut.
  auto names = run_git_step(steps::kChangedNames, folder.value(),
                            {"diff", "--name-only", base.value(), target.value()});
  if (!names) {
    return Err{std::move(names).error()};
  }
  auto patch = preview_patch(folder.value(), base.value(), target.value());
  if (!patch) {
    return Err{std::move(patch).error()};
  }
  return WorkspaceCheckpointRestorePreviewResult{
      std::move(base.value()), std::move(target.value()), std::move(patch.value().diff),
      collect_trimmed_lines(lossy_utf8(names.value())), patch.value().truncated};
}

}  // namespace qv::workspace_git
