#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/result.h"

namespace qv {

/// How a requested workspace-relative path reads, before the file system is asked.
enum class PathSafety {
  Safe,     // relative, only normal and "." components, at least one normal one
  Unsafe,   // absolute or holding ".."
  Invalid,  // empty, holding a NUL byte, or without a normal component
};

PathSafety is_safe_relative_path(std::string_view requested);

/// Why a requested path was refused. Callers choose the text for NotFound.
struct WorkspacePathError {
  enum class Kind { Outside, NotFound, RootUnreadable };
  Kind kind;
  std::error_code system_error;  // set only for RootUnreadable

  /// "path is outside the workspace", "IO error: <os error>", or not_found_text.
  std::string text(std::string_view not_found_text) const;
};

using WorkspacePath = Result<std::filesystem::path, WorkspacePathError>;

/// The canonical path of an existing file or folder inside the workspace.
WorkspacePath resolve_path_in_workspace(const std::filesystem::path& root,
                                        std::string_view requested);

/// The canonical root joined with the requested text (kept as given), for a path that may not
/// exist yet; its nearest existing ancestor must lie inside the workspace.
WorkspacePath resolve_new_path_in_workspace(const std::filesystem::path& root,
                                            std::string_view requested);

}  // namespace qv
