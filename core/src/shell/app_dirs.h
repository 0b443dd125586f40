#pragma once

#include <filesystem>
#include <string_view>

namespace qv::shell {

/// The application's own configuration folder: $XDG_CONFIG_HOME/<identifier>.
std::filesystem::path app_config_dir(std::string_view identifier);

/// The application's log folder: $XDG_DATA_HOME/<identifier>/logs, where Linux desktop apps
/// keep what macOS keeps under ~/Library/Logs/<identifier>.
std::filesystem::path app_log_dir(std::string_view identifier);

}  // namespace qv::shell
