#pragma once

#include <string_view>

#include "tools/tool_args.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// The whole text of a workspace file, or a window of its lines.
ToolOutcome read_file(std::string_view workspace, const ReadFileArgs& args);

/// Writes a new file, or replaces one when overwriting is allowed.
ToolOutcome create_file(std::string_view workspace, const CreateFileArgs& args);

/// Replaces an existing file's content, keeping the previous content in "<name>.qvbak".
ToolOutcome update_file(std::string_view workspace, const UpdateFileArgs& args);

/// Inserts lines before or after a 1-based line of an existing file.
ToolOutcome insert_at_line(std::string_view workspace, const InsertAtLineArgs& args);

}  // namespace qv::tools
