#pragma once

#include <string>
#include <string_view>

namespace qv {

/// The bytes as UTF-8 text: every ill-formed sequence (a maximal invalid subpart, as the Unicode
/// standard recommends) becomes one U+FFFD; well-formed text is returned unchanged.
std::string utf8_lossy(std::string_view bytes);

}  // namespace qv
