#include "tools/editable_file.h"

#include <fmt/format.h>

#include "support/utf8_text.h"

namespace qv::tools {
namespace {

Err<std::string> fail(std::string text) {
  return Err{std::move(text)};
}

}  // namespace

Result<EditableFile, std::string> open_editable_file(std::string_view workspace,
                                                     std::string_view requested,
                                                     std::string_view operation) {
  auto confined = confine_existing(workspace, requested);
  if (!confined) {
    return fail(confined.error().text("file not found or not readable"));
  }
  if (auto refusal = protected_refusal_for(confined.value().path, operation)) {
    return fail(*refusal);
  }
  auto opened = open_regular_file(confined.value());
  if (!opened) {
    return fail(open_failure_text(opened.error(), "path is not a regular file"));
  }
  return EditableFile{std::move(confined.value()), std::move(opened.value())};
}

Result<std::string, std::string> read_utf8_text(int fd, std::size_t limit) {
  auto bytes = read_limited(fd, limit);
  if (!bytes) {
    return fail(os_failure("read failed", bytes.error()));
  }
  if (bytes.value().size() <= limit && !is_valid_utf8(bytes.value())) {
    return fail("read failed: stream did not contain valid UTF-8");
  }
  return std::move(bytes.value());
}

std::string too_large_text(std::string_view what, std::uint64_t size) {
  return fmt::format("{} is too large ({} bytes); max is {} bytes", what, size,
                     MAX_TOOL_FILE_BYTES);
}

}  // namespace qv::tools
