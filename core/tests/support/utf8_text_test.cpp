#include "support/utf8_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LossyUtf8, ReplacesEachMaximalSubpart) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
      {"\xff", "\uFFFD"},
      {"a\xE2\x82"
       "b",
       "a\uFFFDb"},  // a cut three-byte sequence is one replacement
      {"\xF0\x9F\x98\x80", "\U0001F600"},
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate: each byte on its own
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // an overlong form
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(lossy_utf8(bytes), text);
    EXPECT_EQ(is_valid_utf8(bytes), bytes == text);
  }
}

TEST(TrimUnicodeWhitespace, StripsBothEnds) {
  EXPECT_EQ(trim_unicode_whitespace(" \t\u00A0a b\u3000\n"), "a b");
  EXPECT_EQ(trim_unicode_whitespace("\u2028"), "");
  EXPECT_EQ(trim_unicode_whitespace("é"), "é");
}

TEST(Utf8PrefixBytes, CountsCharacters) {
  EXPECT_EQ(utf8_prefix_bytes("aéb", 2), 3u);
  EXPECT_EQ(utf8_prefix_bytes("ab", 5), 2u);
}

}  // namespace
}  // namespace qv
