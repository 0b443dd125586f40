/*
 * Writes or copies a file into a workspace by way of the atomic file writer. Both entry points
 * pass write_beside a callback that fills the new file; it opens the target's parent through the
 * workspace and gives the writer that folder and the bare name. A failure at any step comes back
 * as the result.
 */
#include "tools/atomic_write.h"

#include <array>
#include <cerrno>

#include <unistd.h>

#include "support/fd_write.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t copy_buffer_bytes = std::size_t{64} * 1024;

SysResult<Ok> write_beside(const Beneath& workspace, const fs::path& target, const FileFiller& fill,
                           const NewFileOptions& options) {
  auto parent = workspace.parent_of(target);
  if (!parent) {
    return Err{parent.error()};
  }
  // parent owns the folder descriptor and must stay alive until the write returns.
  return write_file_at(parent.value().dir.get(), parent.value().name, fill, options);
}

}  // namespace

SysResult<Ok> atomic_write(const Beneath& workspace, const fs::path& target, std::string_view bytes,
                           bool replace) {
  return write_beside(
      workspace, target, [bytes](int fd) { return write_all(fd, bytes); },
      NewFileOptions{std::nullopt, replace});
}

SysResult<std::uint64_t> atomic_copy(const Beneath& workspace, int source_fd,
                                     const fs::path& target, mode_t mode, bool replace) {
  // The callback can only report success or an error, so the count leaves it through this captured
  // variable. The mask on mode drops the setuid, setgid and sticky bits.
  std::uint64_t copied = 0;
  auto done = write_beside(
      workspace, target,
      [&](int fd) -> SysResult<Ok> {
        auto counted = copy_content(source_fd, fd);
        if (!counted) {
          return Err{counted.error()};
        }
        copied = counted.value();
        return Ok{};
      },
      NewFileOptions{mode & 0777, replace});
  if (!done) {
    return Err{done.error()};
  }
  return copied;
}

SysResult<std::uint64_t> copy_content(int source_fd, int target_fd) {
  std::array<char, copy_buffer_bytes> buffer{};
  std::uint64_t copied = 0;
  while (true) {
    const ssize_t got = ::read(source_fd, buffer.data(), buffer.size());
    // A signal interrupted the read before any byte arrived, so it is tried again.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return Err{last_error()};
    }
    if (got == 0) {
      return copied;
    }
    if (auto written = write_all(target_fd, {buffer.data(), static_cast<std::size_t>(got)});
        !written) {
      return Err{written.error()};
    }
    copied += static_cast<std::uint64_t>(got);
  }
}

}  // namespace qv::tools
