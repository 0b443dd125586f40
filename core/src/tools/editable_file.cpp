#include "tools/editable_file.h"

#include <fmt/format.h>

#include "support/utf8_text.h"
#include "tools/atomic_write.h"

namespace qv::tools {

Result<EditableFile, std::string> open_editable_file(std::string_view workspace,
                                                     std::string_view requested,
                                                     std::string_view operation) {
  auto confined = confine_for(workspace, requested, Existence::Existing,
                              "file not found or not readable", operation);
  if (!confined) {
    return err(std::move(confined.error()));
  }
  auto opened = open_regular_file(confined.value());
  if (!opened) {
    return err(open_failure_text(opened.error(), "path is not a regular file"));
  }
  return EditableFile{std::move(confined.value()), std::move(opened.value())};
}

Result<std::string, std::string> read_utf8_text(int fd, std::size_t limit) {
  auto bytes = read_limited(fd, limit);
  if (!bytes) {
    return err(os_failure("read failed", bytes.error()));
  }
  if (bytes.value().size() <= limit && !is_valid_utf8(bytes.value())) {
    return err("read failed: stream did not contain valid UTF-8");
  }
  return std::move(bytes.value());
}

Result<EditableText, std::string> read_editable_text(std::string_view workspace,
                                                     std::string_view requested) {
  auto editable = open_editable_file(workspace, requested, "write");
  if (!editable) {
    return err(std::move(editable.error()));
  }
  auto text = read_utf8_text(editable.value().opened.fd.get(), UNLIMITED_READ);
  if (!text) {
    return err(std::move(text.error()));
  }
  return EditableText{std::move(editable.value().file), std::move(text.value())};
}

Result<Ok, std::string> write_edited_text(const ConfinedPath& file, std::string_view text) {
  if (text.size() > MAX_TOOL_FILE_BYTES) {
    return err(too_large_text("resulting file", text.size()));
  }
  if (auto written = atomic_write(file.workspace, file.path, text); !written) {
    return err(os_failure("write failed", written.error()));
  }
  return Ok{};
}

std::string too_large_text(std::string_view what, std::uint64_t size) {
  return fmt::format("{} is too large ({} bytes); max is {} bytes", what, size,
                     MAX_TOOL_FILE_BYTES);
}

}  // namespace qv::tools
