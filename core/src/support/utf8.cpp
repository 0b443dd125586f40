/*
 * Checks and decodes UTF-8 to replace ill-formed input and to trim white space. utf8_lossy walks
 * the input with sequence_at, whose sign tells whether to copy the bytes or put U+FFFD in their
 * place. The trimming function skips that check and decodes directly, so it needs well-formed
 * text.
 */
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
  // ED lies inside the E1 to EF range tested below, so it must come first; otherwise ED A0 80, a
  // surrogate, would pass as well-formed.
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
  // The text must not be empty. For E2 82 41 the second byte fits and the third does not, so the
  // result is -2: one U+FFFD covers E2 82, and 41 is read next as a character of its own.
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

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

char32_t decode_at(std::string_view text, std::size_t start, std::size_t length) {
  // Indexed by sequence length, the mask strips the length bits of the lead byte. E2 80 83 gives
  // 2, then 0x80, then 0x2003, an em space.
  static constexpr std::uint8_t lead_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<std::uint8_t>(text[start]) & lead_mask[length];
  for (std::size_t i = 1; i < length; ++i) {
    c = (c << 6) | (static_cast<std::uint8_t>(text[start + i]) & 0x3F);
  }
  return c;
}

bool is_continuation(char byte) {
  return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = lead_info(static_cast<std::uint8_t>(text[0])).length;
    if (length == 0 || length > text.size() || !is_white_space(decode_at(text, 0, length)))
      break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    // Steps back over continuation bytes to the lead byte of the last character. Well-formed text
    // keeps that span at four bytes or fewer, which lead_mask relies on.
    while (start > 0 && is_continuation(text[start]))
      --start;
    if (!is_white_space(decode_at(text, start, text.size() - start)))
      break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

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
