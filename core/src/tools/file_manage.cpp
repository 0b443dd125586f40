/*
 * Deletes files, tests for existence and reports metadata, each for one confined workspace path.
 * The three tools differ in how they treat trouble: file_exists reads a failed stat as absence,
 * get_file_info fails without metadata but puts null for a missing time or preview, and
 * delete_file stops at the first error. Times and previews come from small helpers that answer
 * JSON values directly.
 */
#include "tools/file_manage.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/utf8_text.h"
#include "tools/protected_paths.h"
#include "tools/tool_text.h"

namespace qv::tools {
namespace fs = std::filesystem;
namespace {

// RFC 3339 in UTC with no, 3, 6 or 9 fractional digits, as few as the time needs.
nlohmann::json rfc3339(const statx_timestamp& time) {
  const std::time_t seconds = time.tv_sec;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  std::string fraction;
  // The coarsest unit is tested first, because a whole number of milliseconds is also a whole
  // number of microseconds. Zero padding keeps the place value: 5000000 ns gives ".005", 45000 ns
  // gives ".000045" and 1500 ns gives ".000001500".
  if (time.tv_nsec % 1'000'000'000 == 0) {
    fraction = "";
  } else if (time.tv_nsec % 1'000'000 == 0) {
    fraction = fmt::format(".{:03}", time.tv_nsec / 1'000'000);
  } else if (time.tv_nsec % 1'000 == 0) {
    fraction = fmt::format(".{:06}", time.tv_nsec / 1'000);
  } else {
    fraction = fmt::format(".{:09}", time.tv_nsec);
  }
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}{}+00:00", utc, fraction);
}

nlohmann::json reported_time(const struct statx& info, unsigned int mask,
                             const statx_timestamp& time) {
  // statx sets a bit in stx_mask for each field it filled in. A file system that keeps no creation
  // time leaves STATX_BTIME clear, and the answer is null instead of a false 1970 date.
  return (info.stx_mask & mask) != 0 ? rfc3339(time) : nlohmann::json(nullptr);
}

// Answers null for a file that cannot be opened or read, is too large or is not UTF-8, so a
// missing preview does not fail the metadata request. The size is tested again because the file
// may have grown since statx.
nlohmann::json preview_of(const ConfinedPath& file) {
  auto opened = open_regular_file(file);
  if (!opened) {
    return nullptr;
  }
  auto bytes = read_limited(opened.value().fd.get(), MAX_TOOL_FILE_BYTES);
  if (!bytes || bytes.value().size() > MAX_TOOL_FILE_BYTES || !is_valid_utf8(bytes.value())) {
    return nullptr;
  }
  return content_preview(bytes.value());
}

Result<struct statx, std::string> statx_of(const ConfinedPath& file) {
  // O_PATH needs no read permission on the file itself, so metadata is available for unreadable
  // files. With O_NOFOLLOW a link is opened as itself, and get_file_info then refuses it as
  // neither file nor folder.
  auto fd = file.workspace.open(file.path, O_PATH | O_NOFOLLOW);
  struct statx info {};
  // AT_EMPTY_PATH makes statx describe the open descriptor, so the path is not looked up a second
  // time.
  if (!fd ||
      ::statx(fd.value().get(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
    return err(os_failure("metadata error", fd ? last_error() : fd.error()));
  }
  return info;
}

}  // namespace

ToolOutcome delete_file(std::string_view workspace, const DeleteFileArgs& args) {
  auto confined = confine_for(workspace, args.path, Existence::Existing,
                              "file not found or not readable", "delete");
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& file = confined.value();
  if (auto reason = desktop_denied_reason(file.path.native())) {
    return err(fmt::format("delete denied on desktop: {}", *reason));
  }
  auto parent = file.workspace.parent_of(file.path);
  struct stat info {};
  // Looks at the entry without following it, as unlinkat below does: a link at this name is
  // removed itself and its target stays.
  if (!parent || ::fstatat(parent.value().dir.get(), parent.value().name.c_str(), &info,
                           AT_SYMLINK_NOFOLLOW) != 0) {
    return err(os_failure("metadata error", parent ? last_error() : parent.error()));
  }
  // unlinkat without AT_REMOVEDIR would refuse a folder anyway; testing first gives a text that
  // points to the right tool.
  if (S_ISDIR(info.st_mode)) {
    return err("path is a directory; use a dedicated directory tool");
  }
  if (::unlinkat(parent.value().dir.get(), parent.value().name.c_str(), 0) != 0) {
    return err(os_failure("delete failed", last_error()));
  }
  return nlohmann::json{{"path", display_path(workspace, file.path, args.path)}};
}

ToolOutcome file_exists(std::string_view workspace, const FileExistsArgs& args) {
  auto confined = confine_for(workspace, args.path, Existence::MayBeNew,
                              "invalid path for file_exists", "existence checks");
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& file = confined.value();
  nlohmann::json type = nullptr;
  // Any failed stat leaves type null, so a dangling link or a path that leads outside the root is
  // reported as not existing, not as an error.
  if (auto info = file.workspace.stat(file.path)) {
    const mode_t mode = info.value().st_mode;
    type = S_ISREG(mode) ? "file" : S_ISDIR(mode) ? "directory" : "other";
  }
  // The order matters: a braced list is evaluated left to right, so "exists" is read before type
  // is moved from. Placed after the move it would see null and answer false.
  return nlohmann::json{{"exists", !type.is_null()},
                        {"path", display_path(workspace, file.path, args.path)},
                        {"type", std::move(type)}};
}

ToolOutcome get_file_info(std::string_view workspace, const GetFileInfoArgs& args) {
  auto confined = confine_for(workspace, args.path, Existence::Existing,
                              "file or directory not found", "metadata access");
  if (!confined) {
    return err(std::move(confined.error()));
  }
  const ConfinedPath& file = confined.value();
  auto info = statx_of(file);
  if (!info) {
    return err(std::move(info.error()));
  }
  const struct statx& meta = info.value();
  const bool is_file = S_ISREG(meta.stx_mode);
  if (!is_file && !S_ISDIR(meta.stx_mode)) {
    return err("path is not a regular file or directory");
  }
  const std::string shown = display_path(workspace, file.path, args.path);
  const auto name = file.path.filename();
  // Folders and files over the limit are not opened at all; their contentPreview is null.
  const bool previewed = is_file && args.include_content && meta.stx_size <= MAX_TOOL_FILE_BYTES;
  // The name falls back to the shown path when the path has no last component, and lossy_utf8 is
  // needed because the JSON library throws on invalid UTF-8 when it serializes. readonly looks at
  // the write bits alone: 0444 is read-only, while 0644 & 0222 leaves 0200 and is not.
  return nlohmann::json{{"accessed", reported_time(meta, STATX_ATIME, meta.stx_atime)},
                        {"contentPreview", previewed ? preview_of(file) : nlohmann::json(nullptr)},
                        {"created", reported_time(meta, STATX_BTIME, meta.stx_btime)},
                        {"modified", reported_time(meta, STATX_MTIME, meta.stx_mtime)},
                        {"name", name.empty() ? shown : lossy_utf8(name.native())},
                        {"path", shown},
                        {"readonly", (meta.stx_mode & 0222) == 0},
                        {"size", meta.stx_size},
                        {"type", is_file ? "file" : "directory"}};
}

}  // namespace qv::tools
