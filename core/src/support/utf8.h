#pragma once

#include <string>
#include <string_view>

namespace qv {

/// The bytes as UTF-8 text: every ill-formed sequence (a maximal invalid subpart, as the Unicode
/// standard recommends) becomes one U+FFFD; well-formed text is returned unchanged.
std::string utf8_lossy(std::string_view bytes);

/// The text without the Unicode White_Space characters at either end (ASCII blanks, NEL,
/// NBSP, the U+2000 spaces, line and paragraph separators, ideographic space, ...). The text
/// must be well-formed UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace qv
