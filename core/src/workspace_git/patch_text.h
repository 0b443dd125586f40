#pragma once

#include <string>
#include <string_view>
#include <vector>

// Reading the texts git answers for checkpoints and restore.
namespace qv::workspace_git {

/// The lines of text split at line feeds (a carriage return before one dropped), each trimmed
/// of Unicode white space, empty ones left out, in order.
std::vector<std::string> collect_trimmed_lines(std::string_view text);

/// The new-side paths named by the "diff --git a/... b/..." headers of a patch, distinct and
/// sorted by byte value. A header git wrote with a quoted path names nothing.
std::vector<std::string> diff_changed_files(std::string_view patch);

}  // namespace qv::workspace_git
