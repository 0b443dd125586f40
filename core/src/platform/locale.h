#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::platform {

/// The user's first preferred language as a tag of language, optional script and region joined
/// by hyphens ("de-DE", "sr-Latn-RS"); "en" when none can be read.
std::string preferred_language_tag();

/// The tag of one locale name of the preferred-language list ("de_DE.UTF-8" -> "de-DE");
/// nullopt for "C", "POSIX" and names that are not a language.
std::optional<std::string> language_tag_from_locale(std::string_view name);

}  // namespace qv::platform
