#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tools {

/// The bytes of one captured output stream that truncate_output keeps: 1 MiB.
inline constexpr std::size_t MAX_OUTPUT_BYTES = 1'048'576;

/// Characters of a content preview.
inline constexpr std::size_t PREVIEW_CHARACTERS = 500;

/// The lines of a text as a line iterator sees them: "\n" or "\r\n" ends a line, and a final
/// line ending does not start another line.
std::vector<std::string_view> split_lines(std::string_view text);

/// The first 500 characters of a text, or all of it.
std::string content_preview(std::string_view text);

/// Captured output, lossily decoded and cut to MAX_OUTPUT_BYTES with a note of what was left
/// out.
struct TruncatedOutput {
  std::string text;
  bool truncated = false;
};

TruncatedOutput truncate_output(std::string_view bytes);

/// truncate_output of a stream of which only the first bytes were kept: `total` bytes arrived.
TruncatedOutput truncate_output(std::string_view kept, std::size_t total);

}  // namespace qv::tools
