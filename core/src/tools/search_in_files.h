#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/json_decoder.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// Matches one search answers at most.
inline constexpr std::size_t MAX_SEARCH_MATCHES = 500;

struct SearchInFilesArgs {
  std::string query;
  std::string path = ".";
  std::optional<std::string> include_pattern;
  std::optional<std::string> exclude_pattern;
  static constexpr std::string_view json_name = "SearchInFilesArgs";
  static constexpr auto json_fields() {
    return std::make_tuple(qv::json::field("query", &SearchInFilesArgs::query),
                           qv::json::field("path", &SearchInFilesArgs::path).or_default(),
                           qv::json::field("include_pattern", &SearchInFilesArgs::include_pattern)
                               .alias("includePattern"),
                           qv::json::field("exclude_pattern", &SearchInFilesArgs::exclude_pattern)
                               .alias("excludePattern"));
  }
};

/// The lines holding a text, byte for byte, in the files below a workspace folder (or in one
/// file): `matches` of {content, file, line} in walk order and `truncated` at 500 matches.
/// Dependency and build folders, protected files, symbolic links and files over 2 MiB are left
/// out silently.
ToolOutcome search_in_files(std::string_view workspace, const SearchInFilesArgs& args);

}  // namespace qv::tools
