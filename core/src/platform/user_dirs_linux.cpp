/*
 * Works out the home and data folders from environment variables, with the password database as
 * the fallback for the home folder.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/user_dirs.h"

namespace qv::platform {
namespace {

std::optional<std::filesystem::path> non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0')
    return std::nullopt;
  return std::filesystem::path(value);
}

std::optional<std::filesystem::path> account_home() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when it has no size to name, hence the fallback of 16384 bytes.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null result when the user id has no entry, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || *found->pw_dir == '\0')
    return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
  if (auto home = non_empty_env("HOME"))
    return home;
  return account_home();
}

std::optional<std::filesystem::path> user_data_dir() {
  // A relative value such as "data" is passed over like an unset one.
  if (auto configured = non_empty_env("XDG_DATA_HOME"); configured && configured->is_absolute())
    return configured;
  auto home = home_dir();
  if (!home)
    return std::nullopt;
  return *home / ".local" / "share";
}

}  // namespace qv::platform
