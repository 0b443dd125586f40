/*
 * Opens, reads and rewrites workspace text files under one size limit and a UTF-8 rule. Reading
 * tools call open_editable_file and pass its OpenedFile to read_tool_text. edit_text_file runs the
 * whole cycle itself: confine, lock, open, read, apply the callback, check the size and write
 * atomically. A failure before the write leaves the file as it was.
 */
#include "tools/editable_file.h"

#include <fmt/format.h>

#include "support/utf8_text.h"
#include "tools/atomic_write.h"
#include "tools/file_edit_lock.h"

namespace qv::tools {
namespace {

Result<OpenedFile, std::string> open_confined_file(const ConfinedPath& file) {
  auto opened = open_regular_file(file);
  if (!opened) {
    return err(open_failure_text(opened.error(), "path is not a regular file"));
  }
  return std::move(opened.value());
}

// The file's text; beyond `limit` the bytes are answered unchecked so that the caller can
// refuse them as too large.
Result<std::string, std::string> read_utf8_text(int fd, std::size_t limit) {
  auto bytes = read_limited(fd, limit);
  if (!bytes) {
    return err(os_failure("read failed", bytes.error()));
  }
  // Text over the limit may end inside a multi-byte character, and checking it would report bad
  // UTF-8 where the real reason is the size.
  if (bytes.value().size() <= limit && !is_valid_utf8(bytes.value())) {
    return err("read failed: stream did not contain valid UTF-8");
  }
  return std::move(bytes.value());
}

}  // namespace

Result<EditableFile, std::string> open_editable_file(std::string_view workspace,
                                                     std::string_view requested,
                                                     std::string_view operation) {
  auto confined = confine_for(workspace, requested, Existence::Existing,
                              "file not found or not readable", operation);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  auto opened = open_confined_file(confined.value());
  if (!opened) {
    return err(std::move(opened.error()));
  }
  return EditableFile{std::move(confined.value()), std::move(opened.value())};
}

Result<std::string, std::string> read_tool_text(const OpenedFile& opened) {
  const auto size = static_cast<std::uint64_t>(opened.info.st_size);
  // Refuses by metadata first, so a huge file costs no read. The limit itself passes: 2097152
  // bytes are read, 2097153 are not.
  if (size > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("file", size));
  }
  auto text = read_utf8_text(opened.fd.get(), MAX_TOOL_FILE_BYTES);
  if (text && text.value().size() > MAX_TOOL_FILE_BYTES) {  // it grew since its size was read
    return err(too_large_text("file", text.value().size()));
  }
  return text;
}

Result<ConfinedPath, std::string> edit_text_file(std::string_view workspace,
                                                 std::string_view requested, const TextEdit& edit) {
  auto confined = confine_for(workspace, requested, Existence::Existing,
                              "file not found or not readable", "write", Access::Changes);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  ConfinedPath& file = confined.value();
  // Taken before the file is opened: an edit that finished meanwhile has replaced it.
  const FileEditLock lock(file.path);
  auto opened = open_confined_file(file);
  if (!opened) {
    return err(std::move(opened.error()));
  }
  auto text = read_tool_text(opened.value());
  if (!text) {
    return err(std::move(text.error()));
  }
  // The callback runs with the lock held and must not edit the same file through edit_text_file:
  // the lock's mutex is not recursive. Its failure text is passed on unchanged and nothing is
  // written.
  auto edited = edit(text.value());
  if (!edited) {
    return err(std::move(edited.error()));
  }
  // Checked again because an edit can grow the text; without this a tool could write a file that
  // read_tool_text would then refuse.
  if (edited.value().size() > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("resulting file", edited.value().size()));
  }
  if (auto written = atomic_write(file.workspace, file.path, edited.value()); !written) {
    return err(os_failure("write failed", written.error()));
  }
  // file is a reference, so the move has to be spelled out. The lock is still held here but keeps
  // its own copy of the path, so its destructor finds the right registry entry.
  return std::move(file);
}

std::string too_large_text(std::string_view what, std::uint64_t size) {
  return fmt::format("{} is too large ({} bytes); max is {} bytes", what, size,
                     MAX_TOOL_FILE_BYTES);
}

}  // namespace qv::tools
