#pragma once

#include <string_view>

#include "tools/tool_args.h"
#include "tools/tool_paths.h"

namespace qv::tools {

/// An existing regular file inside the workspace that may be copied or moved.
struct CopySource {
  ConfinedPath file;
  struct stat info {};
};

/// The source rules shared by copy_file and move_file: inside the workspace, not protected for
/// reading, a regular file of at most MAX_TOOL_FILE_BYTES.
Result<CopySource, std::string> resolve_copy_source(std::string_view workspace,
                                                    std::string_view source);

/// The root-joined destination, which may not exist yet, not protected for writing.
Result<ConfinedPath, std::string> resolve_destination_path(std::string_view workspace,
                                                           std::string_view destination);

/// Refuses a denied, folder or (without overwrite) existing destination and creates missing
/// parent folders when asked.
Result<Ok, std::string> check_copy_destination(const ConfinedPath& destination, bool overwrite,
                                               bool create_directories);

/// Copies one file inside the workspace; the destination is replaced whole.
ToolOutcome copy_file(std::string_view workspace, const CopyFileArgs& args);

/// Moves one file inside the workspace, copying across file systems.
ToolOutcome move_file(std::string_view workspace, const MoveFileArgs& args);

}  // namespace qv::tools
