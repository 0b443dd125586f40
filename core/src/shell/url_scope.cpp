/*
 * Rejects URLs with no scheme or with blanks or control characters, then lower-cases the scheme
 * and tries the glob patterns until one matches.
 */
#include "shell/url_scope.h"

#include <algorithm>

#include <glib.h>

namespace qv::shell {
namespace {

bool is_control_or_blank(char c) {
  // Without the cast, non-ASCII bytes would be negative where char is signed and count as blanks.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7f;
}

}  // namespace

bool url_in_scope(std::string_view url, const std::vector<std::string>& patterns) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      std::any_of(url.begin(), url.end(), is_control_or_blank)) {
    return false;
  }
  std::string normalised(url);
  std::transform(normalised.begin(), normalised.begin() + static_cast<std::ptrdiff_t>(colon),
                 normalised.begin(), [](char c) { return g_ascii_tolower(c); });
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return g_pattern_match_simple(pattern.c_str(), normalised.c_str()) != 0;
  });
}

}  // namespace qv::shell
