#include "support/atomic_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fd_write.h"

namespace qv {
namespace {

constexpr std::string_view temporary_prefix = ".qv.";
constexpr std::string_view temporary_suffix = ".tmp";
constexpr std::size_t temporary_random_length = 6;
constexpr int temporary_name_attempts = 16;
constexpr mode_t new_file_mode = 0666;
constexpr mode_t owner_only_mode = 0600;

Err<std::error_code> fail(int error) {
  return Err{std::error_code(error, std::system_category())};
}

// A short name independent of the target's, so that every name the file system allows can be
// written: a temporary named after a 250-byte target would itself be too long.
std::string temporary_name() {
  constexpr std::string_view alphabet =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, temporary_random_length> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    // getrandom only fails before the entropy pool is ready; exclusive creation still keeps a
    // guessed name harmless.
    random.fill(static_cast<unsigned char>(::getpid()));
  }
  std::string name(temporary_prefix);
  for (const unsigned char byte : random) {
    name += alphabet[byte % alphabet.size()];
  }
  name += temporary_suffix;
  return name;
}

// Unnamed files exist on most local file systems; the others answer one of these.
bool lacks_unnamed_files(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The permission bits an existing regular file of that name keeps.
std::optional<mode_t> kept_mode(int dir_fd, const std::string& name) {
  struct stat info {};
  if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
    return info.st_mode & 07777;
  }
  return std::nullopt;
}

// Gives the unnamed file `fd` a name in the folder, failing with EEXIST when the name is taken.
int link_unnamed(int fd, int dir_fd, const std::string& name) {
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  if (::linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  if (errno != ENOENT) {
    return -1;
  }
  // Without /proc only a process allowed to link any open file can name it.
  return ::linkat(fd, "", dir_fd, name.c_str(), AT_EMPTY_PATH);
}

// The rename itself is durable only once the folder's entry is on disk.
void sync_folder(int dir_fd) {
  const UniqueFd folder(::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) {
    ::fsync(folder.get());
  }
}

}  // namespace

SysResult<PendingFile> PendingFile::create(int dir_fd, const std::string& name,
                                           const NewFileOptions& options) {
  const auto mode = options.mode ? options.mode : kept_mode(dir_fd, name);
  // A file with chosen bits is owner-only until they are set.
  const mode_t initial = mode ? owner_only_mode : new_file_mode;
  UniqueFd fd(::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, initial));
  std::string temporary;
  if (!fd.valid() && lacks_unnamed_files(errno)) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < temporary_name_attempts && !fd.valid(); ++attempt) {
      temporary = temporary_name();
      fd = UniqueFd(::openat(dir_fd, temporary.c_str(), flags, initial));
      if (!fd.valid() && errno != EEXIST) {
        break;
      }
    }
  }
  if (!fd.valid()) {
    return Err{last_error()};
  }
  PendingFile file(dir_fd, std::move(fd), std::move(temporary));
  if (mode && ::fchmod(file.fd(), *mode) != 0) {
    return Err{last_error()};
  }
  return file;
}

PendingFile::PendingFile(PendingFile&& other) noexcept
    : m_dir_fd(other.m_dir_fd),
      m_fd(std::move(other.m_fd)),
      m_temporary(std::exchange(other.m_temporary, {})) {}

PendingFile::~PendingFile() {
  if (!m_temporary.empty()) {
    ::unlinkat(m_dir_fd, m_temporary.c_str(), 0);
  }
}

SysResult<Ok> PendingFile::flush() {
  if (::fsync(m_fd.get()) != 0) {
    return Err{last_error()};
  }
  return Ok{};
}

SysResult<std::string> PendingFile::link_temporary() {
  if (auto flushed = flush(); !flushed) {
    return Err{flushed.error()};
  }
  for (int attempt = 0; attempt < temporary_name_attempts && m_temporary.empty(); ++attempt) {
    std::string name = temporary_name();
    if (link_unnamed(m_fd.get(), m_dir_fd, name) == 0) {
      m_temporary = std::move(name);
    } else if (errno != EEXIST) {
      return Err{last_error()};
    }
  }
  if (m_temporary.empty()) {
    return fail(EEXIST);
  }
  return m_temporary;
}

SysResult<Ok> PendingFile::commit(const std::string& name, bool replace) {
  if (auto flushed = flush(); !flushed) {
    return flushed;
  }
  if (m_temporary.empty()) {
    // Linking never replaces, so a free name is taken in one step with no temporary name.
    if (link_unnamed(m_fd.get(), m_dir_fd, name) == 0) {
      sync_folder(m_dir_fd);
      return Ok{};
    }
    if (errno != EEXIST || !replace) {
      return Err{last_error()};
    }
    if (auto linked = link_temporary(); !linked) {
      return Err{linked.error()};
    }
  }
  int renamed = 0;
  if (replace) {
    renamed = ::renameat(m_dir_fd, m_temporary.c_str(), m_dir_fd, name.c_str());
  } else {
    renamed = ::renameat2(m_dir_fd, m_temporary.c_str(), m_dir_fd, name.c_str(), RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL) {
      // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
      renamed = ::linkat(m_dir_fd, m_temporary.c_str(), m_dir_fd, name.c_str(), 0);
      if (renamed == 0) {
        ::unlinkat(m_dir_fd, m_temporary.c_str(), 0);
      }
    }
  }
  if (renamed != 0) {
    return Err{last_error()};
  }
  m_temporary.clear();
  sync_folder(m_dir_fd);
  return Ok{};
}

SysResult<Ok> write_file_at(int dir_fd, const std::string& name, const FileFiller& fill,
                            const NewFileOptions& options) {
  auto pending = PendingFile::create(dir_fd, name, options);
  if (!pending) {
    return Err{pending.error()};
  }
  if (auto filled = fill(pending.value().fd()); !filled) {
    return filled;
  }
  return pending.value().commit(name, options.replace);
}

Result<Ok> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const UniqueFd dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  auto written = dir.valid() ? write_file_at(
                                   dir.get(), target.filename().string(),
                                   [bytes](int fd) { return write_all(fd, bytes); },
                                   NewFileOptions{owner_only_mode, true})
                             : SysResult<Ok>(Err{last_error()});
  if (!written) {
    return err(
        fmt::format("could not write {}: {}", target.string(), os_error_text(written.error())));
  }
  return Ok{};
}

bool is_atomic_temporary(std::string_view file_name) {
  const auto tail = temporary_random_length + temporary_suffix.size();
  // The leading dot, a name of at least one character, the dot before the random part.
  return file_name.size() >= tail + 3 && file_name.starts_with('.') &&
         file_name.ends_with(temporary_suffix) && file_name[file_name.size() - tail - 1] == '.';
}

}  // namespace qv
