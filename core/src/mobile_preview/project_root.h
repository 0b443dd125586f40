#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/result.h"

namespace qv::mobile_preview {

/// True when path lies at or below folder, compared component by component.
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& folder);

/// The canonical project folder, which must lie at or below the canonical workspace folder.
/// Failures: "workspace not accessible: {}", "candidate path not accessible: {}" (the system's
/// text), "candidate path escapes workspace root".
Result<std::filesystem::path> resolve_project_root(const std::string& workspace,
                                                   const std::string& project_root);

/// The project's own Expo executable: node_modules/.bin/expo in the project folder or the
/// nearest folder above it that has one, never above the workspace folder.
std::optional<std::filesystem::path> find_workspace_expo_bin(
    const std::filesystem::path& workspace_root, const std::filesystem::path& project_root);

/// A path as the text events and answers carry: invalid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace qv::mobile_preview
