#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qv::tools {

/// One entry met by walk_tree, valid during the visit only.
struct WalkEntry {
  std::string_view path;      // the root as given, "/" and the relative path
  std::string_view relative;  // components joined by "/", no leading "/"
  std::string_view name;      // the last component
  mode_t type;                // S_IFDIR, S_IFREG, S_IFLNK, ... of the entry itself; 0 if unknown
  int depth;                  // 1 for the root's own children
};

/// What the walk does after a visit.
enum class WalkStep {
  Continue,      // enter the entry if it is a folder
  SkipChildren,  // do not enter it
  Stop,          // end the whole walk
};

struct WalkOptions {
  /// Entries deeper than this are neither visited nor entered.
  int max_depth = std::numeric_limits<int>::max();
  /// Folder handles held open at once; deeper folders read the oldest open one to its end
  /// first, so a deep tree never runs out of descriptors.
  std::size_t max_open = 10;
};

/// Walks the tree below `root` depth-first: a folder is visited before its contents, siblings
/// in the order the system lists them. Symbolic links are visited as themselves and never
/// entered. A folder that cannot be opened or read, and an entry that vanished, are left out
/// silently. The root itself is not visited.
void walk_tree(const std::string& root, const WalkOptions& options,
               const std::function<WalkStep(const WalkEntry&)>& visit);

}  // namespace qv::tools
