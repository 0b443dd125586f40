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

namespace qv {
namespace {

TEST(Utf8Lossy, KeepsValidTextAndReplacesEachMaximalInvalidSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"plain {\"a\":1}", "plain {\"a\":1}"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},  // truncated at the end
      {"\xE2\x82"
       "x",
       fffd + "x"},                                     // truncated three-byte form is one subpart
      {"\xC0\xAF", fffd + fffd},                        // overlong lead never starts a sequence
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate: second byte out of range
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80\x80", fffd + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lossy_utf8(c.bytes), c.expected) << c.bytes;
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TrimUnicodeWhitespace, RemovesWhiteSpaceCharactersAtBothEndsOnly) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"desktop", "desktop"},
      {"  \t\r\n desktop \n", "desktop"},
      {"\xC2\xA0"
       "a b"
       "\xE3\x80\x80",
       "a b"},                                     // NBSP and ideographic space
      {"\xE2\x80\xA8\xE2\x80\x83x\xC2\x85", "x"},  // line separator, em space, NEL
      {" \xE2\x80\x8B ", "\xE2\x80\x8B"},          // zero-width space is not white space
      {"\xC3\xA9 ", "\xC3\xA9"},
      {" \t ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_unicode_whitespace(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qv
