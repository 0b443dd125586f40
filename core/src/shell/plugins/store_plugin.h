#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <filesystem>
#include <memory>
#include <optional>

#include "shell/plugin.h"

namespace qv::shell {

/// "plugin:store|load" and "plugin:store|save": the page's JSON key-value files, kept in the
/// application's configuration folder (or in folder, for tests). Loads and saves run on the
/// blocking executor.
std::unique_ptr<Plugin> make_store_plugin(boost::asio::any_io_executor blocking,
                                          std::optional<std::filesystem::path> folder = {});

}  // namespace qv::shell
