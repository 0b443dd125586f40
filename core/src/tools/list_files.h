#pragma once

#include <cstddef>
#include <string_view>

#include "tools/tool_args.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// Entries answered by one listing at most.
inline constexpr std::size_t MAX_LIST_ENTRIES = 1000;

/// Folder levels a recursive listing descends at most.
inline constexpr int MAX_LIST_DEPTH = 8;

/// Build output, dependency folders and git's folder, never listed nor walked into.
bool is_skipped_list_entry(std::string_view name);

/// The entries of a workspace folder, or its tree, without skipped or protected entries.
ToolOutcome list_files(std::string_view workspace, const ListFilesArgs& args);

}  // namespace qv::tools
