/*
 * Splits, previews and truncates text for tool results.
 */
#include "tools/tool_text.h"

#include <fmt/format.h>

#include "support/utf8_text.h"

namespace qv::tools {

// The views point into text, which must outlive them. "a\r\n\nb" gives "a", "" and "b"; a "\r"
// with no "\n" after it stays in the line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

std::string content_preview(std::string_view text) {
  return std::string(text.substr(0, utf8_prefix_bytes(text, PREVIEW_CHARACTERS)));
}

TruncatedOutput truncate_output(std::string_view bytes) {
  return truncate_output(bytes.substr(0, MAX_OUTPUT_BYTES), bytes.size());
}

TruncatedOutput truncate_output(std::string_view kept, std::size_t total) {
  // The total decides, not the kept size: 1,048,600 bytes arrived means a note of 24 more bytes.
  if (total <= MAX_OUTPUT_BYTES) {
    return {lossy_utf8(kept), false};
  }
  // The cut may split a character, which lossy decoding then handles.
  return {fmt::format("{}\n\u2026 [output truncated \u2014 {} more bytes]",
                      lossy_utf8(kept.substr(0, MAX_OUTPUT_BYTES)), total - MAX_OUTPUT_BYTES),
          true};
}

}  // namespace qv::tools
