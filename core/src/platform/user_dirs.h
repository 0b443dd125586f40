#pragma once

#include <filesystem>
#include <optional>

namespace qv::platform {

/// The user's home folder, read afresh on every call: $HOME when set and not empty, else the
/// account's home directory when that is not empty; nothing otherwise.
std::optional<std::filesystem::path> home_dir();

/// The user's data folder by the XDG rules, read afresh on every call: $XDG_DATA_HOME when it
/// is an absolute path, else <home>/.local/share, the home folder being $HOME when set and not
/// empty, else the account's home directory. Nothing when no home folder is known.
std::optional<std::filesystem::path> user_data_dir();

}  // namespace qv::platform
