#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

/// The text with every ill-formed UTF-8 sequence replaced by one U+FFFD per maximal subpart, so
/// bytes from file names, files and child processes can always be answered as JSON text.
std::string lossy_utf8(std::string_view bytes);

/// True when the bytes are well-formed UTF-8 (NUL bytes included).
bool is_valid_utf8(std::string_view bytes);

/// The text without leading and trailing Unicode white space (the White_Space property).
std::string_view trim_unicode_whitespace(std::string_view text);

/// The byte length of the first `count` characters of valid UTF-8 text (all of it when shorter).
std::size_t utf8_prefix_bytes(std::string_view text, std::size_t count);

/// Full Unicode lower-casing of valid UTF-8 text, the same in every locale for ASCII text.
std::string unicode_lower(std::string_view valid_text);

/// Full Unicode upper-casing of valid UTF-8 text ("ß" becomes "SS"), the same in every locale
/// for ASCII text.
std::string unicode_upper(std::string_view valid_text);

/// The text with the ASCII letters A to Z lowered and every other byte kept.
std::string ascii_lower(std::string_view text);

/// The text with the ASCII letters a to z raised and every other byte kept.
std::string ascii_upper(std::string_view text);

}  // namespace qv
