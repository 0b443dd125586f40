/*
 * Decodes UTF-8 one sequence at a time to clean, validate, trim and measure text, and changes
 * letter case. The decoding loops advance by the length decode_one reports, which is at least 1
 * even for bad bytes, so they end. Case conversion takes a byte-wise path for ASCII text and hands
 * the rest to GLib, whose result glib_text copies and frees.
 */
#include "support/utf8_text.h"

#include <algorithm>
#include <memory>

#include <glib.h>

namespace qv {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct Decoded {
  char32_t code_point;  // meaningful only when valid
  std::size_t length;   // bytes taken; for an ill-formed sequence its maximal subpart
  bool valid;
};

bool in(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The range allowed for the second byte after a given lead byte (the well-formed byte table of
// the Unicode standard); later continuation bytes are always 80..BF.
struct LeadRule {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

LeadRule lead_rule(unsigned char lead) {
  if (in(lead, 0xC2, 0xDF))
    return {2, 0x80, 0xBF};
  if (lead == 0xE0)
    return {3, 0xA0, 0xBF};
  // Must precede the E1 to EF test, which would accept second bytes A0 to BF and so let surrogates
  // through.
  if (lead == 0xED)
    return {3, 0x80, 0x9F};
  if (in(lead, 0xE1, 0xEF))
    return {3, 0x80, 0xBF};
  if (lead == 0xF0)
    return {4, 0x90, 0xBF};
  if (in(lead, 0xF1, 0xF3))
    return {4, 0x80, 0xBF};
  if (lead == 0xF4)
    return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

Decoded decode_one(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  const LeadRule rule = lead_rule(lead);
  if (rule.length == 0) {
    return {0, 1, false};
  }
  // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 9F gives 3, then (3 << 6) | 0x1F = 0xDF.
  char32_t code_point = lead & (0xFF >> (rule.length + 1));
  for (std::size_t i = 1; i < rule.length; ++i) {
    if (at + i >= bytes.size()) {
      // Input that ends mid-sequence counts as one bad sequence of the i bytes present: a final E2
      // 82 reports length 2.
      return {0, i, false};
    }
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    const bool fits = i == 1 ? in(byte, rule.second_low, rule.second_high) : in(byte, 0x80, 0xBF);
    if (!fits) {
      return {0, i, false};
    }
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, rule.length, true};
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded decoded = decode_one(bytes, at);
    if (decoded.valid) {
      text.append(bytes.substr(at, decoded.length));
    } else {
      text.append(replacement);
    }
    at += decoded.length;
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Decoded decoded = decode_one(bytes, at);
    if (!decoded.valid) {
      return false;
    }
    at += decoded.length;
  }
  return true;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Decoded decoded = decode_one(text, begin);
    if (!decoded.valid || !is_white_space(decoded.code_point)) {
      break;
    }
    begin += decoded.length;
  }
  // Scanning forward keeps multi-byte characters whole; the end is the last non-space seen.
  std::size_t end = begin;
  for (std::size_t at = begin; at < text.size();) {
    const Decoded decoded = decode_one(text, at);
    at += decoded.length;
    if (!decoded.valid || !is_white_space(decoded.code_point)) {
      end = at;
    }
  }
  // For two spaces, "a b" and one more space, begin is 2 and end moves to 3 and then 5, which
  // keeps the inner space. Text of white space alone leaves end at begin, giving an empty view.
  return text.substr(begin, end - begin);
}

std::size_t utf8_prefix_bytes(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  // A character here is one code point, so a combining mark counts separately. For "a€b" a count
  // of 2 gives 1 + 3 = 4 bytes.
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
    at += decode_one(text, at).length;
  }
  return at;
}

namespace {

// Plain ASCII, the common case in paths and names, needs no GLib (nor its allocation).
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string glib_text(gchar* converted) {
  // GLib allocated the buffer, so g_free must release it, even if copying it throws.
  std::unique_ptr<gchar, decltype(&g_free)> owned(converted, &g_free);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace

std::string unicode_lower(std::string_view valid_text) {
  if (is_ascii(valid_text)) {
    return ascii_lower(valid_text);
  }
  return glib_text(g_utf8_strdown(valid_text.data(), static_cast<gssize>(valid_text.size())));
}

std::string unicode_upper(std::string_view valid_text) {
  if (is_ascii(valid_text)) {
    return ascii_upper(valid_text);
  }
  return glib_text(g_utf8_strup(valid_text.data(), static_cast<gssize>(valid_text.size())));
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  // Bytes of multi-byte characters lie outside A to Z, so they pass through unchanged and valid
  // UTF-8 stays valid.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return lower;
}

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  return upper;
}

}  // namespace qv
