/*
 * Makes and removes git worktrees for a workspace, all inside one folder beside the workspace
 * root. Both commands resolve the root first and put the path through check_worktree_path before
 * git may touch it. Creation also validates both refs, picks a target, then either accepts a
 * folder that git already lists on that branch or adds a new worktree. Nothing is kept between
 * calls, and the first step that fails ends the command with its error.
 */
#include "workspace_git/worktrees.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "workspace_git/folder_names.h"
#include "workspace_git/git_runner.h"
#include "workspace_git/repository.h"

namespace qv::workspace_git {
namespace fs = std::filesystem;

namespace {

// With the root /home/me/app this is kWorktreesFolderName under /home/me, so workspaces with the
// same parent share one folder.
fs::path worktrees_folder(const fs::path& canonical_root) {
  return canonical_root.parent_path() / kWorktreesFolderName;
}

// Links resolved as far as the path exists, the rest made normal; no trailing separator.
Result<fs::path, std::error_code> resolved_path(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) {
    return Err(error);
  }
  // A path ending in a separator has an empty file name: "/a/b/" becomes "/a/b", so the equality
  // test in check_worktree_path compares like with like.
  return resolved.has_filename() ? resolved : resolved.parent_path();
}

// The path comes from the gateway: git must only ever make or remove a worktree where this
// workspace keeps them, never in the user's other folders.
Result<Ok> check_worktree_path(const fs::path& canonical_root, std::string_view path) {
  // Comes first because a NUL would end the path early in C calls such as stat: the path checked
  // would not be the path used.
  if (auto checked = refuse_nul(path, "Worktree path"); !checked) {
    return checked;
  }
  const fs::path given(path);
  if (!given.is_absolute()) {
    return err(fmt::format("Worktree path must be absolute: {}", lossy_utf8(path)));
  }
  const fs::path folder = worktrees_folder(canonical_root);
  auto resolved_folder = resolved_path(folder);
  auto resolved = resolved_path(given);
  // Both sides are resolved, so ".." or a link that leads out of the folder is refused. The
  // worktrees folder itself is refused too, since removing it would hit every worktree in it. A
  // path that cannot be resolved gets the same answer.
  if (!resolved_folder || !resolved || resolved.value() == resolved_folder.value() ||
      !is_within(resolved_folder.value(), resolved.value())) {
    return err(fmt::format("Worktree path must be inside {}: {}", lossy_utf8(folder.native()),
                           lossy_utf8(path)));
  }
  return Ok{};
}

// stat follows links, so a link counts only when its target exists; any failure of stat gives
// false.
bool path_exists(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// An existing folder is this unit's worktree only when git lists it for this repository on the
// branch asked for: two branches whose folder names coincide must never share one folder.
Result<Ok> check_existing_worktree(const fs::path& canonical_root, const fs::path& target,
                                   const std::string& branch) {
  auto listed = list_worktrees(canonical_root);
  if (!listed) {
    return Err{std::move(listed).error()};
  }
  std::error_code error;
  const fs::path folder = fs::canonical(target, error);
  // canonical fails if the folder vanished after path_exists saw it; found is then null and the
  // refusal below is the answer.
  const ListedWorktree* found = error ? nullptr : find_listed_worktree(listed.value(), folder);
  // The listing is compared by full ref name, "refs/heads/feature/x" for feature/x. Branches
  // feature/x and feature-x share the default folder name, so the second one asked for is refused
  // here.
  if (found == nullptr || found->branch != "refs/heads/" + branch) {
    return err(fmt::format(
        "Worktree folder already exists and is not a worktree of this repository on branch {}: "
        "{}",
        branch, lossy_utf8(target.native())));
  }
  return Ok{};
}

Result<fs::path> worktree_target(const fs::path& canonical_root,
                                 const WorkspaceWorktreeCreateArgs& args,
                                 const std::string& branch) {
  const std::string_view given =
      args.path ? trim_unicode_whitespace(*args.path) : std::string_view();
  fs::path target =
      given.empty() ? default_worktree_folder(canonical_root, branch) : fs::path(given);
  // The default folder passes the same check as a given one, because a link on its way could lead
  // elsewhere too.
  if (auto checked = check_worktree_path(canonical_root, target.native()); !checked) {
    return Err{std::move(checked).error()};
  }
  return target;
}

Result<Ok> add_worktree(const fs::path& canonical_root, const fs::path& target,
                        const std::string& branch, const std::string& base) {
  if (const fs::path parent = target.parent_path(); !parent.empty()) {
    std::error_code error;
    // Reports no error when the folder is already there, so the first worktree and later ones take
    // the same route.
    fs::create_directories(parent, error);
    if (error) {
      return err("Could not create worktree parent directory: " + os_error_text(error));
    }
  }
  // -B creates the branch at base, or moves an existing branch to base. The "--" ends the options,
  // so neither the path nor base can be read as one.
  auto added = run_git_step(steps::kWorktreeAdd, canonical_root,
                            {"worktree", "add", "-B", branch, "--", target.native(), base});
  if (!added) {
    return Err{std::move(added).error()};
  }
  return Ok{};
}

}  // namespace

void to_json(nlohmann::ordered_json& out, const WorkspaceWorktreeResult& result) {
  out = nlohmann::ordered_json{
      {"path", result.path}, {"branchName", result.branch_name}, {"baseRef", result.base_ref}};
}

fs::path default_worktree_folder(const fs::path& canonical_root, std::string_view branch) {
  std::string folder = lossy_utf8(canonical_root.filename().native());
  // The root "/" has no file name; without this the worktree's name would start with a hyphen.
  if (folder.empty()) {
    folder = "workspace";
  }
  // Root /home/me/app and branch feature/x give the name app-feature-x.
  return worktrees_folder(canonical_root) / (folder + "-" + hyphenate_name(branch));
}

Result<WorkspaceWorktreeResult> create_worktree(std::string_view workspace,
                                                const WorkspaceWorktreeCreateArgs& args) {
  auto root = resolve_workspace_root(workspace);
  if (!root) {
    return Err{std::move(root).error()};
  }
  auto branch = validate_git_ref(args.branch_name, "branchName");
  if (!branch) {
    return Err{std::move(branch).error()};
  }
  auto base = validate_git_ref(args.base_ref.value_or("HEAD"), "baseRef");
  if (!base) {
    return Err{std::move(base).error()};
  }
  auto target = worktree_target(root.value(), args, branch.value());
  if (!target) {
    return Err{std::move(target).error()};
  }
  // Only the chosen side runs. An existing worktree is accepted as it stands and base is not
  // applied to it; base matters only when one is added.
  auto ready = path_exists(target.value())
                   ? check_existing_worktree(root.value(), target.value(), branch.value())
                   : add_worktree(root.value(), target.value(), branch.value(), base.value());
  if (!ready) {
    return Err{std::move(ready).error()};
  }
  return WorkspaceWorktreeResult{lossy_utf8(target.value().native()), std::move(branch.value()),
                                 std::move(base.value())};
}

Result<WorkspaceWorktreeResult> remove_worktree(std::string_view workspace,
                                                const WorkspaceWorktreeRemoveArgs& args) {
  auto root = resolve_workspace_root(workspace);
  if (!root) {
    return Err{std::move(root).error()};
  }
  if (auto checked = check_worktree_path(root.value(), args.path); !checked) {
    return Err{std::move(checked).error()};
  }
  // A folder that is gone leaves git's record of it for git to prune.
  if (path_exists(fs::path(args.path))) {
    // --force also removes a worktree with modified or untracked files, which git would otherwise
    // refuse, so the path check has to come before this.
    auto removed = run_git_step(steps::kWorktreeRemove, root.value(),
                                {"worktree", "remove", "--force", "--", args.path});
    if (!removed) {
      return Err{std::move(removed).error()};
    }
  }
  return WorkspaceWorktreeResult{lossy_utf8(args.path), "", ""};
}

}  // namespace qv::workspace_git
