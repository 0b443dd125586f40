/*
 * Reads errno and turns error codes into text, adding the number only for the system and generic
 * categories.
 */
#include "support/os_error.h"

#include <cerrno>

#include <fmt/format.h>

namespace qv {

std::string os_error_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return fmt::format("{} (os error {})", error.message(), error.value());
  }
  return error.message();
}

// Call it right after the failure, before another call can change errno.
std::error_code last_error() {
  return {errno, std::system_category()};
}

std::string last_os_error_text() {
  return os_error_text({errno, std::system_category()});
}

}  // namespace qv
