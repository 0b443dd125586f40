/*
 * Checks how locale settings become language tags, first through the real process environment and
 * then by direct calls on single locale names, and that the target triple fits the processor the
 * tests are built for. Each row of the environment test sets or unsets all four variables before
 * asking for the tag, so no row depends on the one before it.
 */
#include "platform/locale.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/target.h"

namespace qv::platform {
namespace {

TEST(Locale, FirstPreferredLanguageFromTheEnvironment) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    std::string expected;
  };
  // The rows fix the precedence: LANGUAGE, then LC_ALL, LC_MESSAGES and LANG. With LANGUAGE
  // "zh_TW:en" and LC_ALL "C" the first list entry wins and gives "zh-TW". An empty value counts
  // as unset, and "en" is the answer when nothing usable is left.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, "en"},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de-DE"},
      {nullptr, nullptr, nullptr, "C", "en"},
      {nullptr, nullptr, nullptr, "POSIX", "en"},
      {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, nullptr, "en_US", "en-US"},
      {nullptr, nullptr, nullptr, "sr_RS@latin", "sr-Latn-RS"},
      {nullptr, nullptr, nullptr, "ca_ES.UTF-8@valencia", "ca-ES"},
      {nullptr, nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", "fr-FR"},
      {nullptr, "pt_BR.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", "pt-BR"},
      {"sv:de", nullptr, nullptr, "de_DE.UTF-8", "sv"},
      {"zh_TW:en", "C", nullptr, nullptr, "zh-TW"},
      {"", nullptr, nullptr, "ja_JP.UTF-8", "ja-JP"},
      {nullptr, "", "", "es_ES", "es-ES"},
  };
  constexpr std::array<const char*, 4> kVariables{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  for (const auto& c : cases) {
    const std::array<const char*, 4> values{c.language, c.lc_all, c.lc_messages, c.lang};
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (values[i] == nullptr) {
        unsetenv(kVariables[i]);
      } else {
        setenv(kVariables[i], values[i], 1);
      }
    }
    EXPECT_EQ(preferred_language_tag(), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
        << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(Locale, LocaleNamesBecomeTags) {
  // A script modifier moves between language and region, so "uz_UZ@cyrillic" becomes "uz-Cyrl-UZ".
  // An empty region is dropped, while a name already written with a hyphen is refused.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"de_DE.UTF-8", "de-DE"}, {"de", "de"},          {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
      {"es_419", "es-419"},     {"C", std::nullopt},   {"POSIX", std::nullopt},
      {"", std::nullopt},       {"1_2", std::nullopt}, {"de_", "de"},
      {"en-US", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(language_tag_from_locale(name), expected) << name;
  }
}

TEST(TargetTriple, OperatingSystemHyphenProcessor) {
#if defined(__x86_64__)
  EXPECT_EQ(kTargetTriple, "linux-x86_64");
#else
  EXPECT_EQ(kTargetTriple, "linux-aarch64");
#endif
}

}  // namespace
}  // namespace qv::platform
