#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/json_decoder.h"
#include "support/result.h"

namespace qv::workspace {

/// Folder levels listed when the caller names none; the workspace's own children are level 1.
inline constexpr std::uint64_t LIST_DEFAULT_MAX_DEPTH = 8;

/// Build output, dependency folders and git's folder, with everything below them.
std::vector<std::string> list_default_excludes();

/// The listing's options, all optional.
struct ListFilesOpts {
  std::optional<std::uint64_t> max_depth;
  /// Glob patterns left out besides the defaults.
  std::optional<std::vector<std::string>> exclude;

  static constexpr std::string_view json_name = "ListFilesOpts";
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("maxDepth", &ListFilesOpts::max_depth),
                           json::field("exclude", &ListFilesOpts::exclude));
  }
};

/// The workspace's files and folders for the file tree, in walk order: one record per entry
/// {path, relPath, name, kind, size, mtime}, without excluded and protected entries. Fails
/// when the workspace cannot be made canonical, a pattern does not parse, or an entry's
/// metadata cannot be read.
Result<nlohmann::ordered_json> list_workspace_files(std::string_view workspace,
                                                    const ListFilesOpts& opts);

}  // namespace qv::workspace
