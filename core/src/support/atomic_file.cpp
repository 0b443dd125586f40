#include "support/atomic_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "support/fd_write.h"
#include "support/os_error.h"

namespace qv {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kTempRandom = "XXXXXX";

std::string temp_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".";
}

Result<Ok> os_failure(std::string_view what, const std::filesystem::path& path) {
  return err(std::string(what) + " " + path.string() + ": " + last_os_error_text());
}

// The rename itself is durable only once the folder's entry is on disk.
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

Result<Ok> fill_and_sync(int fd, std::string_view bytes, const std::filesystem::path& temp) {
  if (auto written = write_all(fd, bytes); !written) {
    return err("could not write " + temp.string() + ": " + os_error_text(written.error()));
  }
  if (::fsync(fd) != 0) {
    return os_failure("could not flush", temp);
  }
  return Ok{};
}

}  // namespace

Result<Ok> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  const auto folder = target.parent_path();
  std::string pattern =
      (folder / (temp_prefix(target) + std::string(kTempRandom) + std::string(kTempSuffix)))
          .string();
  // mkostemps opens with O_CREAT | O_EXCL and mode 0600: never an existing file or a link.
  const int fd = ::mkostemps(pattern.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
  if (fd < 0) {
    return os_failure("could not create a temporary file in", folder);
  }
  const std::filesystem::path temp(pattern);
  auto filled = fill_and_sync(fd, bytes, temp);
  if (::close(fd) != 0 && filled) {
    filled = os_failure("could not close", temp);
  }
  if (filled && ::rename(temp.c_str(), target.c_str()) != 0) {
    filled = os_failure("could not replace", target);
  }
  if (!filled) {
    ::unlink(temp.c_str());
    return filled;
  }
  sync_folder(folder);
  return Ok{};
}

bool is_atomic_temporary(std::string_view file_name) {
  const auto tail = kTempRandom.size() + kTempSuffix.size();
  // The leading dot, a target name of at least one character, the dot before the random part.
  return file_name.size() >= tail + 3 && file_name.starts_with('.') &&
         file_name.ends_with(kTempSuffix) && file_name[file_name.size() - tail - 1] == '.';
}

}  // namespace qv
