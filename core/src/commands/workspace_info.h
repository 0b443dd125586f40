#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace qv::commands {

/// `WorkspaceInfo` of a folder, the answer of opening or cloning a workspace: {path, name}, the
/// name being the path's last component ("" for the root), both with invalid UTF-8 replaced.
nlohmann::ordered_json workspace_info(std::string_view path);

}  // namespace qv::commands
