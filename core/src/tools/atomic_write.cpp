#include "tools/atomic_write.h"

#include <array>
#include <cerrno>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fd_write.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

constexpr int temporary_name_attempts = 16;
constexpr std::size_t copy_buffer_bytes = 64 * 1024;

using Filler = std::function<SysResult<Ok>(int fd)>;

std::string temporary_name(const std::string& name) {
  std::uint64_t nonce = 0;
  if (::getrandom(&nonce, sizeof nonce, 0) != static_cast<ssize_t>(sizeof nonce)) {
    // getrandom only fails before the entropy pool is ready; O_EXCL still keeps the name safe.
    nonce = static_cast<std::uint64_t>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&nonce);
  }
  return fmt::format(".{}.tmp-{:016x}", name, nonce);
}

// The permission bits an existing regular target keeps.
std::optional<mode_t> kept_mode(const ParentEntry& parent) {
  struct stat info {};
  if (::fstatat(parent.dir.get(), parent.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(info.st_mode)) {
    return info.st_mode & 0777;
  }
  return std::nullopt;
}

SysResult<UniqueFd> create_temporary(const ParentEntry& parent, bool private_first,
                                     std::string& temporary) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
    temporary = temporary_name(parent.name);
    UniqueFd fd(::openat(parent.dir.get(), temporary.c_str(), flags, private_first ? 0600 : 0666));
    if (fd.get() >= 0) {
      return fd;
    }
    if (errno != EEXIST) {
      return Err{last_error()};
    }
  }
  return Err{std::error_code(EEXIST, std::system_category())};
}

SysResult<Ok> fill_and_close(UniqueFd fd, std::optional<mode_t> mode, const Filler& fill) {
  if (mode && ::fchmod(fd.get(), *mode) != 0) {
    return Err{last_error()};
  }
  if (auto filled = fill(fd.get()); !filled) {
    return filled;
  }
  if (::fdatasync(fd.get()) != 0) {
    return Err{last_error()};
  }
  return Ok{};
}

SysResult<Ok> replace_via_temporary(const Beneath& workspace, const fs::path& target,
                                    std::optional<mode_t> mode, const Filler& fill) {
  auto parent = workspace.parent_of(target);
  if (!parent) {
    return Err{parent.error()};
  }
  const ParentEntry& entry = parent.value();
  if (!mode) {
    mode = kept_mode(entry);
  }
  std::string temporary;
  auto fd = create_temporary(entry, mode.has_value(), temporary);
  if (!fd) {
    return Err{fd.error()};
  }
  auto written = fill_and_close(std::move(fd.value()), mode, fill);
  if (written &&
      ::renameat(entry.dir.get(), temporary.c_str(), entry.dir.get(), entry.name.c_str()) != 0) {
    written = Err{last_error()};
  }
  if (!written) {
    ::unlinkat(entry.dir.get(), temporary.c_str(), 0);
  }
  return written;
}

}  // namespace

SysResult<Ok> atomic_write(const Beneath& workspace, const fs::path& target,
                           std::string_view bytes) {
  return replace_via_temporary(workspace, target, std::nullopt,
                               [bytes](int fd) { return write_all(fd, bytes); });
}

SysResult<std::uint64_t> atomic_copy(const Beneath& workspace, int source_fd,
                                     const fs::path& target, mode_t mode) {
  std::uint64_t copied = 0;
  auto done = replace_via_temporary(workspace, target, mode & 0777, [&](int fd) -> SysResult<Ok> {
    std::array<char, copy_buffer_bytes> buffer{};
    while (true) {
      const ssize_t got = ::read(source_fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return got == 0 ? SysResult<Ok>(Ok{}) : SysResult<Ok>(Err{last_error()});
      }
      if (auto written = write_all(fd, {buffer.data(), static_cast<std::size_t>(got)}); !written) {
        return written;
      }
      copied += static_cast<std::uint64_t>(got);
    }
  });
  if (!done) {
    return Err{done.error()};
  }
  return copied;
}

}  // namespace qv::tools
