#pragma once

#include <string_view>

#include "tools/tool_args.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// Replaces the first (or every) occurrence of a text in one workspace file.
ToolOutcome search_replace(std::string_view workspace, const SearchReplaceArgs& args);

}  // namespace qv::tools
