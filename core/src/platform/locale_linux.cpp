/*
 * Turns the first locale name GLib lists for the user into a hyphenated language tag. The name is
 * cut into language, region and modifier, and the parts are joined again with a script in between
 * if the modifier names one: "sr_RS.UTF-8@latin" gives "sr-Latn-RS". A rejected name becomes the
 * fallback tag.
 */
#include <algorithm>
#include <array>
#include <utility>

#include <glib.h>

#include "platform/locale.h"

namespace qv::platform {
namespace {

constexpr std::string_view kFallbackTag = "en";

// Locale modifiers that name a script; every other modifier (@euro, @valencia) is dropped.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScriptModifiers{{
    {"latin", "Latn"},
    {"cyrillic", "Cyrl"},
    {"devanagari", "Deva"},
}};

// Empty text is refused. Regions may hold digits, as in "es_419"; languages may not.
bool is_ascii_word(std::string_view text, bool digits_allowed) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [digits_allowed](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (digits_allowed && c >= '0' && c <= '9');
  });
}

}  // namespace

std::optional<std::string> language_tag_from_locale(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  std::string_view modifier;
  // The modifier comes off first because it follows the codeset, and the cut at '.' would drop it.
  if (auto at = name.find('@'); at != name.npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  name = name.substr(0, name.find('.'));
  std::string_view language = name.substr(0, name.find('_'));
  // For a bare "de" the substr would start past the end and throw, hence the size test.
  std::string_view region =
      language.size() < name.size() ? name.substr(language.size() + 1) : std::string_view{};
  if (language == "C" || language == "POSIX" || !is_ascii_word(language, false) ||
      (!region.empty() && !is_ascii_word(region, true))) {
    return std::nullopt;
  }
  std::string tag(language);
  for (const auto& [word, script] : kScriptModifiers) {
    if (modifier == word) {
      tag += "-";
      tag += script;
    }
  }
  if (!region.empty()) {
    tag += "-";
    tag += region;
  }
  return tag;
}

std::string preferred_language_tag() {
  // The list is never empty ("C" closes it); only its first entry counts.
  const gchar* const* names = g_get_language_names();
  if (names == nullptr || names[0] == nullptr || g_utf8_validate(names[0], -1, nullptr) == FALSE) {
    return std::string(kFallbackTag);
  }
  return language_tag_from_locale(names[0]).value_or(std::string(kFallbackTag));
}

}  // namespace qv::platform
