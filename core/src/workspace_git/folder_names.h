#pragma once

#include <string>
#include <string_view>

namespace qv::workspace_git {

/// The UTF-8 text with every character that is not an ASCII letter, an ASCII digit or one of
/// also_kept replaced by one "-" (a non-ASCII character gives one hyphen, not one per byte), so
/// that it can name a folder.
std::string hyphenate_name(std::string_view text, std::string_view also_kept = {});

}  // namespace qv::workspace_git
