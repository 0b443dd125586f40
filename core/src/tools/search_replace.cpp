/*
 * Swaps literal text in one workspace file: the arguments are checked, then edit_text_file gets a
 * callback that builds the new content or refuses, and the answer carries the path and the
 * replacement count.
 */
#include "tools/search_replace.h"

#include "tools/editable_file.h"

namespace qv::tools {
namespace {

struct Replaced {
  std::string text;
  std::uint64_t count = 0;
};

// One pass from the start over non-overlapping occurrences, so a new text holding the old one
// is never replaced again.
Replaced replace_occurrences(std::string_view text, std::string_view old_text,
                             std::string_view new_text, bool all) {
  Replaced replaced;
  std::size_t from = 0;
  // Searching resumes behind the match: "aaa" with "aa" to "b" matches at 0, continues at 2 and
  // gives "ba", count 1.
  for (auto at = text.find(old_text); at != std::string_view::npos;
       at = text.find(old_text, from)) {
    replaced.text.append(text.substr(from, at - from)).append(new_text);
    from = at + old_text.size();
    ++replaced.count;
    if (!all) {
      break;
    }
  }
  replaced.text.append(text.substr(from));
  return replaced;
}

}  // namespace

ToolOutcome search_replace(std::string_view workspace, const SearchReplaceArgs& args) {
  // An empty text matches at every position without moving forward, so replacing all would never
  // end.
  if (args.old_string.empty()) {
    return err("old_string must not be empty");
  }
  std::uint64_t count = 0;
  auto edited = edit_text_file(
      workspace, args.path, [&](const std::string& text) -> Result<std::string, std::string> {
        if (text.find(args.old_string) == std::string::npos) {
          return err("old_string not found in file");
        }
        Replaced replaced =
            replace_occurrences(text, args.old_string, args.new_string, args.replace_all);
        // The callback returns only the text, so the count leaves through the captured variable.
        count = replaced.count;
        return std::move(replaced.text);
      });
  if (!edited) {
    return err(std::move(edited.error()));
  }
  return nlohmann::json{{"path", display_path(workspace, edited.value().path, args.path)},
                        {"replacements", count}};
}

}  // namespace qv::tools
