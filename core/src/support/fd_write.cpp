/*
 * Repeats write until the view is empty, dropping the bytes accepted each time, so empty input
 * succeeds without a call.
 */
#include "support/fd_write.h"

#include <cerrno>

#include <unistd.h>

namespace qv {

Result<Ok, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // Interrupted before any byte was written, so the same bytes go again.
      if (errno == EINTR) {
        continue;
      }
      return Err{std::error_code(errno, std::system_category())};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return Ok{};
}

}  // namespace qv
