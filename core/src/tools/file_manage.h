#pragma once

#include <string_view>

#include "tools/tool_args.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// Removes one file (the target of a link, not the link).
ToolOutcome delete_file(std::string_view workspace, const DeleteFileArgs& args);

/// Whether a path exists and what it is; never fails for a missing or unreadable path.
ToolOutcome file_exists(std::string_view workspace, const FileExistsArgs& args);

/// Size, times, permissions and optionally a preview of a file or folder.
ToolOutcome get_file_info(std::string_view workspace, const GetFileInfoArgs& args);

}  // namespace qv::tools
