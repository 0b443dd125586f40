/*
 * Creates and deletes workspace folders for two tools that answer JSON or a failure text. Each
 * confines the requested path first, then looks at what is there, and only then changes the disk.
 * Single-level changes go through parent_of and an *at call on the last name; recursive ones are
 * handed to create_directories or remove_tree_at.
 */
#include "tools/directory_tools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/utf8_text.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

// The process's file-creation mask narrows this: with a mask of 022 the folder gets 0755.
constexpr mode_t new_folder_mode = 0777;
constexpr std::string_view protected_directory =
    "delete denied on desktop: protected workspace directory";

// Without recursive the parent must already exist, and mkdirat fails with EEXIST if the name was
// taken after the caller's stat.
SysResult<Ok> make_directory(const ConfinedPath& target, bool recursive) {
  if (recursive) {
    return target.workspace.create_directories(target.path);
  }
  auto parent = target.workspace.parent_of(target.path);
  if (!parent) {
    return Err{parent.error()};
  }
  if (::mkdirat(parent.value().dir.get(), parent.value().name.c_str(), new_folder_mode) != 0) {
    return Err{last_error()};
  }
  return Ok{};
}

bool is_protected_directory(const fs::path& path) {
  const auto name = path.filename().native();
  const std::string text = lossy_utf8(path.native());
  return name == ".git" || name == "node_modules" || text.find("/.git/") != std::string::npos ||
         text.find("/node_modules/") != std::string::npos;
}

}  // namespace

ToolOutcome create_directory(std::string_view workspace, const CreateDirectoryArgs& args) {
  auto confined =
      confine_for(workspace, args.path, Existence::MayBeNew, "invalid path for create_directory",
                  "directory creation", Access::Changes);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& target = confined.value();
  // An existing folder is a success that changes nothing, so repeating the call is harmless. stat
  // follows links, so a link to a folder inside the workspace counts as one; anything else that
  // exists is refused.
  if (auto existing = target.workspace.stat(target.path)) {
    if (!S_ISDIR(existing.value().st_mode)) {
      return err("target path is a file");
    }
    return nlohmann::json{
        {"alreadyExists", true}, {"created", false}, {"operation", "noop"}, {"path", args.path}};
  }
  if (auto made = make_directory(target, args.recursive); !made) {
    return err(os_failure("create_directory failed", made.error()));
  }
  return nlohmann::json{{"alreadyExists", false},
                        {"created", true},
                        {"operation", "create_directory"},
                        {"path", display_path(workspace, target.path, args.path)}};
}

ToolOutcome delete_directory(std::string_view workspace, const DeleteDirectoryArgs& args) {
  auto confined = confine_for(workspace, args.path, Existence::Existing, "directory not found",
                              "directory deletion");
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& folder = confined.value();
  // A link to the workspace folder itself resolves to the root, which is never deleted.
  if (is_protected_directory(folder.path) || folder.path == folder.workspace.root()) {
    return err(std::string(protected_directory));
  }
  auto parent = folder.workspace.parent_of(folder.path);
  struct stat info {};
  // Looks at the entry itself: a link put in the folder's place shows up as a link, fails the
  // S_ISDIR test below and is not followed.
  if (!parent || ::fstatat(parent.value().dir.get(), parent.value().name.c_str(), &info,
                           AT_SYMLINK_NOFOLLOW) != 0) {
    return err(os_failure("metadata error", parent ? last_error() : parent.error()));
  }
  if (!S_ISDIR(info.st_mode)) {
    return err("path is not a directory");
  }
  // The descriptor and name are the ones just examined, still owned by parent, so the removal acts
  // in the same folder even if the path above it is renamed.
  const int parent_fd = parent.value().dir.get();
  const std::string& name = parent.value().name;
  // Without recursive, AT_REMOVEDIR makes the kernel refuse a folder that still has entries, so no
  // emptiness check is needed here.
  auto removed = args.recursive ? remove_tree_at(parent_fd, name)
                 : ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0
                     ? SysResult<Ok>(Ok{})
                     : SysResult<Ok>(Err{last_error()});
  if (!removed) {
    return err(os_failure("delete_directory failed", removed.error()));
  }
  return nlohmann::json{{"deleted", true},
                        {"path", display_path(workspace, folder.path, args.path)}};
}

}  // namespace qv::tools
