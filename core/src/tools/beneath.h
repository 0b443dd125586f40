#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <sys/types.h>

#include "support/os_error.h"
#include "support/result.h"
#include "support/unique_fd.h"

namespace qv::tools {

/// A folder opened for *at calls and the name of an entry in it.
struct ParentEntry {
  UniqueFd dir;
  std::string name;
};

/// File-system access confined to a canonical workspace root. Paths checked by workspace
/// containment are opened again here with RESOLVE_BENEATH, so a symbolic link swapped in after
/// the check cannot lead the final open, create, rename or removal outside the workspace.
class Beneath {
 public:
  explicit Beneath(std::filesystem::path canonical_root) : m_root(std::move(canonical_root)) {}

  const std::filesystem::path& root() const { return m_root; }

  /// Opens an absolute path under the root. The last component is followed only when it is a
  /// link that stays beneath the root and `flags` lacks O_NOFOLLOW.
  SysResult<UniqueFd> open(const std::filesystem::path& path, int flags, mode_t mode = 0) const;

  /// stat of the path, resolved through its links (absolute ones and ones that climb out and
  /// back included) as parent_of resolves it for a write; fails with EXDEV for a path that
  /// resolves outside the root.
  SysResult<struct stat> stat(const std::filesystem::path& path) const;

  /// The folder holding the path's last component, opened O_PATH, and that component's name.
  SysResult<ParentEntry> parent_of(const std::filesystem::path& path) const;

  /// Creates the folder and its missing ancestors (0o777 before the file-creation mask).
  SysResult<Ok> create_directories(const std::filesystem::path& path) const;

 private:
  std::filesystem::path m_root;
};

/// Removes a folder entry and everything below it without following any symbolic link.
SysResult<Ok> remove_tree_at(int parent_fd, const std::string& name);

}  // namespace qv::tools
