/*
 * Decides which folders and refs git commands may work with, and reads the repository's working
 * trees. Paths are made canonical before they are compared, because is_within and
 * find_listed_worktree compare components and do not resolve links or ".." in the folder they are
 * given. resolve_work_folder joins these parts: canonical paths first, then the place of the
 * folder, and last git's own confirmation.
 */
#include "workspace_git/repository.h"

#include <algorithm>

#include <fmt/format.h>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "workspace_git/git_runner.h"

namespace qv::workspace_git {
namespace fs = std::filesystem;

namespace {

Result<fs::path> canonical_workspace_path(std::string_view path) {
  // Must come before the file system call, which would stop reading the path at the NUL.
  if (auto checked = refuse_nul(path, "Workspace path"); !checked) {
    return Err{std::move(checked).error()};
  }
  std::error_code error;
  fs::path canonical = fs::canonical(fs::path(path), error);
  if (error) {
    return err("Workspace path is not accessible: " + os_error_text(error));
  }
  return canonical;
}

// `git worktree list --porcelain -z`: NUL-ended lines, an empty one between working trees.
std::vector<ListedWorktree> parse_worktree_list(std::string_view text) {
  std::vector<ListedWorktree> listed;
  constexpr std::string_view kWorktree = "worktree ";
  constexpr std::string_view kBranch = "branch ";
  while (!text.empty()) {
    // Without a closing NUL, find gives npos and min makes the rest the last line; the second min
    // keeps remove_prefix within the text.
    const std::size_t end = std::min(text.find('\0'), text.size());
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.starts_with(kWorktree)) {
      // "worktree /r", "branch refs/heads/m" and an empty line give one entry {"/r",
      // "refs/heads/m"}. A worktree line opens an entry and a branch line fills the latest one;
      // other lines are skipped.
      listed.push_back({std::string(line.substr(kWorktree.size())), {}});
    } else if (line.starts_with(kBranch) && !listed.empty()) {
      listed.back().branch = line.substr(kBranch.size());
    }
  }
  return listed;
}

}  // namespace

Result<Ok> refuse_nul(std::string_view value, std::string_view label) {
  if (value.find('\0') != std::string_view::npos) {
    return err(fmt::format("{} must not contain a NUL byte", label));
  }
  return Ok{};
}

Result<fs::path> resolve_workspace_root(std::string_view path) {
  auto canonical = canonical_workspace_path(path);
  if (!canonical) {
    return canonical;
  }
  // Only success counts; the top-level path git prints is dropped, so a subfolder is not widened
  // to its repository.
  if (auto inside = git_show_toplevel(canonical.value()); !inside) {
    return Err{std::move(inside).error()};
  }
  return canonical;
}

Result<std::string> validate_git_ref(std::string_view value, std::string_view label) {
  const std::string_view ref = trim_unicode_whitespace(value);
  if (ref.empty()) {
    return err(fmt::format("{} is required", label));
  }
  // The explicit length 3 keeps the NUL in the set, as a plain literal would end before it. ".."
  // is refused because git reads "a..b" as a range. front and back need the empty check above.
  const bool unsafe = ref.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos ||
                      ref.find("..") != std::string_view::npos || ref.front() == '-' ||
                      ref.back() == '/';
  if (unsafe) {
    return err(fmt::format("{} is not a safe git ref", label));
  }
  return std::string(ref);
}

Result<std::string> git_rev_parse_head(const fs::path& directory) {
  return run_git_step_trimmed(steps::kHead, directory, {"rev-parse", "HEAD"});
}

Result<Ok> git_show_toplevel(const fs::path& directory) {
  auto output = run_git_step(steps::kTopLevel, directory, {"rev-parse", "--show-toplevel"});
  if (!output) {
    return Err{std::move(output).error()};
  }
  return Ok{};
}

Result<std::vector<ListedWorktree>> list_worktrees(const fs::path& directory) {
  auto output =
      run_git_step(steps::kWorktreeList, directory, {"worktree", "list", "--porcelain", "-z"});
  if (!output) {
    return Err{std::move(output).error()};
  }
  return parse_worktree_list(output.value());
}

// The result points into listed, so it is valid only while that vector lives unchanged.
const ListedWorktree* find_listed_worktree(const std::vector<ListedWorktree>& listed,
                                           const fs::path& folder) {
  auto found = std::find_if(listed.begin(), listed.end(), [&folder](const ListedWorktree& tree) {
    std::error_code error;
    const fs::path listed_folder = fs::canonical(fs::path(tree.path), error);
    // A listed folder that no longer exists cannot be made canonical and is passed over instead of
    // failing the search.
    return !error && listed_folder == folder;
  });
  return found == listed.end() ? nullptr : &*found;
}

bool is_within(const fs::path& root, const fs::path& path) {
  // Root "/a/b" holds "/a/b/c" but not "/a/bc", which a comparison of characters would let in.
  auto [in_root, in_path] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return in_root == root.end();
}

Result<fs::path> resolve_work_folder(std::string_view workspace, std::string_view requested) {
  auto root = canonical_workspace_path(workspace);
  if (!root) {
    return root;
  }
  auto folder = canonical_workspace_path(requested);
  if (!folder) {
    return folder;
  }
  // The listing is asked from the workspace, not from the requested folder. A folder outside must
  // be the top of a listed working tree; a subfolder of such a tree is refused.
  if (!is_within(root.value(), folder.value())) {
    auto listed = list_worktrees(root.value());
    if (!listed) {
      return Err{std::move(listed).error()};
    }
    if (find_listed_worktree(listed.value(), folder.value()) == nullptr) {
      return err(fmt::format(
          "Worktree path is not this workspace, a folder inside it or one of its repository's "
          "worktrees: {}",
          lossy_utf8(requested)));
    }
  }
  // Lying below the workspace does not prove there is a repository, as the workspace can be a
  // plain folder.
  if (auto inside = git_show_toplevel(folder.value()); !inside) {
    return Err{std::move(inside).error()};
  }
  return folder;
}

}  // namespace qv::workspace_git
