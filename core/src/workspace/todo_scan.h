#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

#include "support/result.h"

namespace qv::workspace {

/// Files read by one scan at most; the walk ends when that many were read.
inline constexpr std::size_t TODO_SCAN_MAX_FILES = 2'500;

/// Larger files are not read.
inline constexpr std::size_t TODO_SCAN_MAX_FILE_BYTES = 1'048'576;

/// The TODO, FIXME, HACK and NOTE comments of the workspace's text files, each with its place,
/// owner, age and risk, riskiest first, and a summary: {"todos": [...], "summary": {...}}.
/// Fails only when the workspace cannot be made canonical.
Result<nlohmann::ordered_json> scan_workspace_todos(std::string_view workspace);

}  // namespace qv::workspace
