/*
 * Opens, inspects and creates entries below a workspace root, and removes folder trees through
 * descriptors. Beneath::open cuts a path to the part below m_root and resolves that part from a
 * descriptor of the root. The other members resolve links first and pass it the canonical path,
 * which it refuses with EXDEV when outside. This needs m_root to be free of links, or canonical
 * paths would not match it.
 */
#include "tools/beneath.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

constexpr mode_t new_folder_mode = 0777;

Err<std::error_code> fail(int error) {
  return Err{std::error_code(error, std::system_category())};
}

// The normal components of `path` below `root` joined with "/", "." for the root itself; none
// when the path does not lie under the root.
std::optional<std::string> relative_below(const fs::path& root, const fs::path& path) {
  auto candidate = path.begin();
  for (const auto& component : root) {
    // Whole components are compared, so /work is not under /w. With root /w, the path /w/a/./b
    // gives "a/b"; a ".." component is kept as it stands.
    if (candidate == path.end() || *candidate != component) {
      return std::nullopt;
    }
    ++candidate;
  }
  std::string relative;
  for (; candidate != path.end(); ++candidate) {
    if (candidate->empty() || *candidate == ".") {
      continue;
    }
    relative += relative.empty() ? "" : "/";
    relative += candidate->native();
  }
  return relative.empty() ? "." : relative;
}

int open_at_beneath(int root_fd, const std::string& relative, int flags, mode_t mode) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
  // The kernel fails the open if any step, through ".." or a link, would leave root_fd, and also
  // refuses magic links such as those under /proc.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root_fd, relative.c_str(), &how, sizeof how);
  if (fd < 0 && errno == ENOSYS) {
    // Kernels before 5.6: the final component is still opened without following a link when
    // the caller asks for O_NOFOLLOW.
    return ::openat(root_fd, relative.c_str(), flags | O_CLOEXEC, mode);
  }
  return static_cast<int>(fd);
}

bool is_folder_entry(int dir_fd, const dirent& entry) {
  // Some file systems leave d_type unknown. The fallback must not follow links, or a link to a
  // folder would be taken for the folder itself.
  if (entry.d_type != DT_UNKNOWN) {
    return entry.d_type == DT_DIR;
  }
  struct stat info {};
  return ::fstatat(dir_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

SysResult<UniqueFd> Beneath::open(const fs::path& path, int flags, mode_t mode) const {
  const auto relative = relative_below(m_root, path);
  if (!relative) {
    return fail(EXDEV);
  }
  UniqueFd root_fd(::open(m_root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root_fd.get() < 0) {
    return Err{last_error()};
  }
  UniqueFd fd(open_at_beneath(root_fd.get(), *relative, flags, mode));
  if (fd.get() < 0) {
    return Err{last_error()};
  }
  return fd;
}

SysResult<struct stat> Beneath::stat(const fs::path& path) const {
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  if (error) {
    return Err{error};
  }
  // The resolved path holds no link, so a link swapped in after the check cannot lead outside.
  auto fd = open(resolved, O_PATH);
  if (!fd) {
    return Err{fd.error()};
  }
  struct stat info {};
  if (::fstat(fd.value().get(), &info) != 0) {
    return Err{last_error()};
  }
  return info;
}

SysResult<ParentEntry> Beneath::parent_of(const fs::path& path) const {
  const auto relative = relative_below(m_root, path);
  if (!relative || *relative == ".") {
    return fail(EINVAL);
  }
  // Only the parent is resolved below; the last name stays as given, so it may be a link or not
  // exist yet.
  const fs::path normal = m_root / *relative;
  std::error_code error;
  // The canonical parent holds no link, so opening it beneath the root cannot be redirected.
  const fs::path parent = fs::canonical(normal.parent_path(), error);
  if (error) {
    return Err{error};
  }
  auto dir = open(parent, O_PATH | O_DIRECTORY);
  if (!dir) {
    return Err{dir.error()};
  }
  return ParentEntry{std::move(dir.value()), normal.filename().native()};
}

SysResult<Ok> Beneath::create_directories(const fs::path& path) const {
  const auto relative = relative_below(m_root, path);
  if (!relative) {
    return fail(EXDEV);
  }
  fs::path existing = m_root / *relative;
  std::vector<std::string> missing;
  std::error_code error;
  // Walks up to the nearest existing ancestor. For a/b/c with only a present, missing becomes c,
  // b, and the reverse loop below creates b and then c.
  while (!fs::exists(existing, error) && existing != m_root) {
    missing.push_back(existing.filename().native());
    existing = existing.parent_path();
  }
  const fs::path canonical = fs::canonical(existing, error);
  if (error) {
    return Err{error};
  }
  auto dir = open(canonical, O_PATH | O_DIRECTORY);
  if (!dir) {
    return Err{dir.error()};
  }
  UniqueFd current = std::move(dir.value());
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
    // EEXIST is accepted because another process may have made the folder since the check. The
    // open that follows fails if the name is a link or a plain file.
    if (::mkdirat(current.get(), name->c_str(), new_folder_mode) != 0 && errno != EEXIST) {
      return Err{last_error()};
    }
    UniqueFd next(
        ::openat(current.get(), name->c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      return Err{last_error()};
    }
    current = std::move(next);
  }
  return Ok{};
}

SysResult<Ok> remove_tree_at(int parent_fd, const std::string& name) {
  // A link at name makes this fail instead of emptying the folder it points to. O_PATH would not
  // do, as readdir needs a readable descriptor.
  const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return Err{last_error()};
  }
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    // fdopendir takes fd over only on success, so it is closed by hand here, after saving errno,
    // which close may change.
    const auto error = last_error();
    ::close(fd);
    return Err{error};
  }
  const int dir_fd = ::dirfd(dir.get());
  // readdir returns null both at the end and on error; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") {
      continue;
    }
    if (is_folder_entry(dir_fd, *entry)) {
      // Each level keeps its folder open while its children go, so a deep tree needs as many
      // descriptors. The first failure stops the walk, and entries already removed stay removed.
      if (auto removed = remove_tree_at(dir_fd, entry_name); !removed) {
        return removed;
      }
    } else if (::unlinkat(dir_fd, entry_name.c_str(), 0) != 0) {
      return Err{last_error()};
    }
    errno = 0;
  }
  if (errno != 0) {
    return Err{last_error()};
  }
  dir.reset();
  if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) {
    return Err{last_error()};
  }
  return Ok{};
}

}  // namespace qv::tools
