#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "shell/plugin.h"

namespace qv::shell {

/// The logging plugin: takes every GLib log record of the process and the page's records
/// ("plugin:log|log") and writes them as text lines to standard output and to
/// "<product name>.log" in the application's log folder (or in folder, for tests), a file of at
/// most 40000 bytes, rotated when full. The program's JSON log never reaches it.
std::unique_ptr<Plugin> make_log_plugin(std::optional<std::filesystem::path> folder = {});

}  // namespace qv::shell
