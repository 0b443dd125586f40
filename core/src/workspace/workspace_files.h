#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qv::workspace {

/// The largest text the editor may save: 2 MiB.
inline constexpr std::size_t MAX_EDITOR_WRITE_BYTES = 2'097'152;

/// The largest file that may be dropped on the window: 10 MiB, shown as "10 MB".
inline constexpr std::size_t MAX_DROPPED_FILE_MB = 10;
inline constexpr std::size_t MAX_DROPPED_FILE_BYTES = MAX_DROPPED_FILE_MB * 1024 * 1024;

/// A workspace file's whole text for the editor; no size limit. Refuses paths outside the
/// workspace and protected files.
Result<std::string> read_workspace_file(std::string_view workspace, std::string_view path);

/// Saves the editor's text over an existing regular file of the workspace, in place (its
/// permissions and links stay). Nothing is touched when it is refused.
Result<Ok> write_workspace_file(std::string_view workspace, std::string_view path,
                                std::string_view content);

/// A dropped file as {path, name, size, content}: the canonical path, its last component, the
/// length and the bytes in standard Base64.
Result<nlohmann::ordered_json> read_dropped_file(std::string_view path);

}  // namespace qv::workspace
