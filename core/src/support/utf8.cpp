#include "support/utf8.h"

#include <cstddef>
#include <cstdint>

namespace qv {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadInfo {
  std::size_t length;  // total bytes of the sequence; 0 for a byte that cannot start one
  std::uint8_t second_min;
  std::uint8_t second_max;
};

// The allowed range of the second byte excludes overlong forms, surrogates and code points
// above U+10FFFF (Unicode table 3-7).
LeadInfo lead_info(std::uint8_t byte) {
  if (byte < 0x80)
    return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF)
    return {2, 0x80, 0xBF};
  if (byte == 0xE0)
    return {3, 0xA0, 0xBF};
  if (byte == 0xED)
    return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF)
    return {3, 0x80, 0xBF};
  if (byte == 0xF0)
    return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3)
    return {4, 0x80, 0xBF};
  if (byte == 0xF4)
    return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Bytes of a well-formed sequence at the start of text, or the length of its maximal invalid
// subpart (at least 1) negated.
std::ptrdiff_t sequence_at(std::string_view text) {
  const auto first = static_cast<std::uint8_t>(text[0]);
  const LeadInfo info = lead_info(first);
  if (info.length == 0)
    return -1;
  for (std::size_t i = 1; i < info.length; ++i) {
    if (i >= text.size())
      return -static_cast<std::ptrdiff_t>(i);
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const bool fits = i == 1 ? (byte >= info.second_min && byte <= info.second_max)
                             : (byte >= 0x80 && byte <= 0xBF);
    if (!fits)
      return -static_cast<std::ptrdiff_t>(i);
  }
  return static_cast<std::ptrdiff_t>(info.length);
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::ptrdiff_t step = sequence_at(bytes);
    if (step > 0) {
      text.append(bytes.substr(0, static_cast<std::size_t>(step)));
      bytes.remove_prefix(static_cast<std::size_t>(step));
    } else {
      text.append(kReplacement);
      bytes.remove_prefix(static_cast<std::size_t>(-step));
    }
  }
  return text;
}

}  // namespace qv
