/*
 * Picks file paths out of git's text output. Both functions walk the text through for_each_line,
 * which hands out views into the caller's text, and copy what they keep, so results outlive the
 * input.
 */
#include "workspace_git/patch_text.h"

#include <set>

#include "support/utf8_text.h"

namespace qv::workspace_git {

namespace {

// Calls on_line for each line of text, without its line feed and a carriage return before it.
template <class OnLine>
void for_each_line(std::string_view text, OnLine on_line) {
  // "a\r\nb\n" gives "a" and "b", with no empty line after the last line feed. A carriage return
  // at the very end, with no line feed behind it, stays.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    on_line(line);
  }
}

}  // namespace

std::vector<std::string> collect_trimmed_lines(std::string_view text) {
  std::vector<std::string> lines;
  for_each_line(text, [&lines](std::string_view line) {
    if (const std::string_view trimmed = trim_unicode_whitespace(line); !trimmed.empty()) {
      lines.emplace_back(trimmed);
    }
  });
  return lines;
}

std::vector<std::string> diff_changed_files(std::string_view patch) {
  constexpr std::string_view kHeader = "diff --git a/";
  std::set<std::string> paths;
  for_each_line(patch, [&paths, kHeader](std::string_view line) {
    // Lines inside a hunk begin with a space, "+", "-" or "\", so file content cannot pass for a
    // header.
    if (!line.starts_with(kHeader)) {
      return;
    }
    const std::string_view rest = line.substr(kHeader.size());
    // In "x.c b/y.c" new_side is 3 and the path starts at 6, giving "y.c": a rename is listed
    // under its new name.
    const std::size_t new_side = rest.find(" b/");
    if (new_side == std::string_view::npos) {
      return;
    }
    if (const std::string_view path = trim_unicode_whitespace(rest.substr(new_side + 3));
        !path.empty()) {
      paths.emplace(path);
    }
  });
  return {paths.begin(), paths.end()};
}

}  // namespace qv::workspace_git
