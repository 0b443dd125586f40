/*
 * Lists a workspace's files and folders as a flat JSON array in the order of the walk. The
 * built-in exclude patterns and the caller's own are compiled into one set, and each entry the
 * walk meets is tested against it and against the protected paths. What remains is examined with
 * lstat and appended. The first lstat failure ends the walk and turns the whole result into an
 * error.
 */
#include "workspace/workspace_listing.h"

#include <array>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <sys/stat.h>

#include "support/os_error.h"
#include "support/utf8_text.h"
#include "tools/glob_set.h"
#include "tools/protected_paths.h"
#include "tools/tree_walk.h"

namespace qv::workspace {
namespace {

using nlohmann::ordered_json;

// Milliseconds since the epoch, rounded down; 0 before 1970.
std::uint64_t mtime_millis(const struct stat& info) {
  if (info.st_mtim.tv_sec < 0) {
    return 0;
  }
  // 5 s and 7,999,999 ns give 5007.
  return static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000 +
         static_cast<std::uint64_t>(info.st_mtim.tv_nsec) / 1'000'000;
}

}  // namespace

// Both patterns matter here: the walk still enters an excluded folder, so the second one is what
// hides its contents.
std::vector<std::string> list_default_excludes() {
  constexpr std::array<std::string_view, 6> folders = {"node_modules", ".git",  "dist",
                                                       "build",        ".next", "target"};
  std::vector<std::string> patterns;
  for (const auto folder : folders) {
    patterns.push_back(fmt::format("**/{}", folder));
    patterns.push_back(fmt::format("**/{}/**", folder));
  }
  return patterns;
}

Result<ordered_json> list_workspace_files(std::string_view workspace, const ListFilesOpts& opts) {
  std::error_code error;
  const auto root = std::filesystem::canonical(std::filesystem::path(workspace), error);
  if (error) {
    return err(os_error_text(error));
  }
  auto patterns = list_default_excludes();
  // The caller's patterns add to the defaults and do not replace them.
  if (opts.exclude) {
    patterns.insert(patterns.end(), opts.exclude->begin(), opts.exclude->end());
  }
  auto excludes = tools::GlobSet::compile(patterns);
  if (!excludes) {
    return Err{std::move(excludes).error()};
  }
  const std::uint64_t depth = opts.max_depth.value_or(LIST_DEFAULT_MAX_DEPTH);
  tools::WalkOptions walk;
  // Clamped before the cast, as a larger value would not fit an int: 5,000,000,000 becomes
  // 2,147,483,647.
  walk.max_depth =
      static_cast<int>(std::min<std::uint64_t>(depth, std::numeric_limits<int>::max()));
  auto entries = ordered_json::array();
  std::optional<std::string> failure;
  // An excluded or protected folder is still entered: what lies below is judged on its own.
  tools::walk_tree(root.native(), walk, [&](const tools::WalkEntry& entry) {
    if (excludes.value().matches(entry.relative) || tools::is_protected_path(entry.path)) {
      return tools::WalkStep::Continue;
    }
    const std::string path(entry.path);
    struct stat info {};
    // lstat describes a link itself, so a link is listed with kind "file" and a null size. The
    // visitor can return nothing but a step, so the error text leaves through `failure`.
    if (::lstat(path.c_str(), &info) != 0) {
      failure =
          fmt::format("IO error for operation on {}: {}", lossy_utf8(path), last_os_error_text());
      return tools::WalkStep::Stop;
    }
    const bool regular = S_ISREG(info.st_mode);
    entries.push_back({{"path", lossy_utf8(path)},
                       {"relPath", lossy_utf8(entry.relative)},
                       {"name", lossy_utf8(entry.name)},
                       {"kind", S_ISDIR(info.st_mode) ? "directory" : "file"},
                       {"size", regular ? ordered_json(info.st_size) : nullptr},
                       {"mtime", mtime_millis(info)}});
    return tools::WalkStep::Continue;
  });
  // Entries gathered before the failure are dropped; the caller gets either the full list or an
  // error.
  if (failure) {
    return err(std::move(*failure));
  }
  return entries;
}

}  // namespace qv::workspace
