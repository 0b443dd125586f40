/*
 * Reads and saves workspace files for an editor and loads files dropped on the window. The two
 * workspace functions first pass the path through one shared check, which confines it to the
 * workspace and refuses protected files, and then work on the confined path it returns. Dropped
 * files may lie anywhere, so they skip that check but have a size limit and come back as Base64 in
 * JSON. Failures are returned as texts, some fixed and some from the system.
 */
#include "workspace/workspace_files.h"

#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <fmt/format.h>
#include <sodium.h>
#include <sys/stat.h>

#include "support/os_error.h"
#include "support/unique_fd.h"
#include "support/utf8_text.h"
#include "tools/atomic_write.h"
#include "tools/file_edit_lock.h"
#include "tools/protected_paths.h"
#include "tools/tool_paths.h"

namespace qv::workspace {
namespace {

constexpr std::string_view kNotFound = "path does not exist or is not readable";
constexpr std::string_view kNotRegular = "Path is not a regular file.";

// The editor reads without a limit; one below the largest size keeps read_limited's own
// "one byte more" arithmetic from overflowing.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max() - 1;

// The protected test runs on the path that confine_existing returned, not on the one the caller
// typed. The caller supplies the refusal text because reading and writing word it differently.
Result<tools::ConfinedPath> confine(std::string_view workspace, std::string_view path,
                                    std::string_view protected_text) {
  auto confined = tools::confine_existing(workspace, path);
  if (!confined) {
    return err(confined.error().text(kNotFound));
  }
  if (tools::is_protected_path(confined.value().path.native())) {
    return err(std::string(protected_text));
  }
  return std::move(confined.value());
}

std::string base64(std::string_view bytes) {
  // The encoded length includes a terminating NUL: 3 bytes need 4 characters plus 1, and the
  // resize below drops the last. Empty input gives length 1 and so an empty string.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

}  // namespace

Result<std::string> read_workspace_file(std::string_view workspace, std::string_view path) {
  auto file = confine(workspace, path, "Quorvantel blocks local access to protected files.");
  if (!file) {
    return Err{std::move(file).error()};
  }
  auto opened = tools::open_regular_file(file.value());
  if (!opened) {
    const auto& failure = opened.error();
    return err(failure.kind == tools::OpenFileError::Kind::NotRegular
                   ? std::string(kNotRegular)
                   : os_error_text(failure.error));
  }
  auto bytes = tools::read_limited(opened.value().fd.get(), kUnlimited);
  if (!bytes) {
    return err(os_error_text(bytes.error()));
  }
  // Broken UTF-8 is refused rather than replaced, since saving a text with replaced bytes would
  // change the file's content for good.
  if (!is_valid_utf8(bytes.value())) {
    return err("stream did not contain valid UTF-8");
  }
  return std::move(bytes).value();
}

Result<Ok> write_workspace_file(std::string_view workspace, std::string_view path,
                                std::string_view content) {
  // Tested before the path is looked at, so an oversized text touches nothing. Exactly 2,097,152
  // bytes still pass.
  if (content.size() > MAX_EDITOR_WRITE_BYTES) {
    return err(fmt::format("File is too large to save from the editor ({} bytes max).",
                           MAX_EDITOR_WRITE_BYTES));
  }
  auto file = confine(workspace, path, "Quorvantel blocks local writes to protected files.");
  if (!file) {
    return Err{std::move(file).error()};
  }
  const auto& target = file.value();
  // A save and an agent's edit of the same file follow each other instead of mixing.
  const tools::FileEditLock lock(target.path);
  // Runs with the lock already held, which lasts until the function returns, so this check and the
  // write form one step for others who take the same lock. Only an existing regular file passes; a
  // new one is not created here.
  auto info = target.workspace.stat(target.path);
  if (!info) {
    return err(os_error_text(info.error()));
  }
  if (!S_ISREG(info.value().st_mode)) {
    return err(std::string(kNotRegular));
  }
  // The new text replaces the file whole: a crash or a full disk midway leaves the old text.
  if (auto written = tools::atomic_write(target.workspace, target.path, content); !written) {
    return err(os_error_text(written.error()));
  }
  return Ok{};
}

// Checks twice, by path and then on the open file, because the path may come to name something
// else in between. Links are followed, so the reported path and name are those of the target.
Result<nlohmann::ordered_json> read_dropped_file(std::string_view path) {
  std::error_code error;
  const auto canonical = std::filesystem::canonical(std::filesystem::path(path), error);
  if (error) {
    return err("Could not access dropped file: " + os_error_text(error));
  }
  struct stat info {};
  if (::stat(canonical.c_str(), &info) != 0) {
    return err("Could not stat dropped file: " + last_os_error_text());
  }
  constexpr std::string_view kNotFile = "Dropped item is not a file.";
  const auto too_large = fmt::format("Dropped file exceeds the {} MB limit.", MAX_DROPPED_FILE_MB);
  if (!S_ISREG(info.st_mode)) {
    return err(std::string(kNotFile));
  }
  // Refuses by size before anything is read; exactly 10,485,760 bytes still pass.
  if (static_cast<std::uint64_t>(info.st_size) > MAX_DROPPED_FILE_BYTES) {
    return err(too_large);
  }
  // O_NONBLOCK keeps the open from hanging if a FIFO has taken the file's place; the fstat below
  // then rejects it.
  const UniqueFd fd(::open(canonical.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat opened {};
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0) {
    return err("Could not read dropped file: " + last_os_error_text());
  }
  if (!S_ISREG(opened.st_mode)) {
    return err(std::string(kNotFile));
  }
  auto bytes = tools::read_limited(fd.get(), MAX_DROPPED_FILE_BYTES);
  if (!bytes) {
    return err("Could not read dropped file: " + os_error_text(bytes.error()));
  }
  if (bytes.value().size() > MAX_DROPPED_FILE_BYTES) {
    return err(too_large);  // it grew after the check
  }
  const std::string shown = lossy_utf8(canonical.native());
  return nlohmann::ordered_json{
      {"path", shown},
      {"name", lossy_utf8(tools::last_path_component(canonical.native()))},
      {"size", info.st_size},
      {"content", base64(bytes.value())}};
}

}  // namespace qv::workspace
