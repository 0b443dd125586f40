#pragma once

#include <string_view>

#include "tools/tool_args.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// Creates a folder (with its missing parents unless `recursive` is false).
ToolOutcome create_directory(std::string_view workspace, const CreateDirectoryArgs& args);

/// Removes an empty folder, or a folder and everything below it with `recursive`.
ToolOutcome delete_directory(std::string_view workspace, const DeleteDirectoryArgs& args);

}  // namespace qv::tools
