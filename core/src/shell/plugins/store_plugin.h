#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "shell/plugin.h"

namespace qv::shell {

/// "plugin:store|load" and "plugin:store|save": the page's JSON key-value files, kept in the
/// application's configuration folder (or in folder, for tests).
std::unique_ptr<Plugin> make_store_plugin(std::optional<std::filesystem::path> folder = {});

}  // namespace qv::shell
