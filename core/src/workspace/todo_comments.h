#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::workspace {

/// A TODO, FIXME, HACK or NOTE comment found on one line.
struct TodoComment {
  std::string type;                     // "TODO", "FIXME", "HACK" or "NOTE"
  std::optional<std::string> assignee;  // the name in parentheses after the type, if any
  std::string text;                     // what follows, trimmed; the whole line when empty
  std::optional<std::uint64_t> column;  // 1-based byte column of the type on the line
  std::string source_line;              // the whole line, trimmed
};

/// The first comment on one line of valid UTF-8 without its line break: the type as a whole
/// word (Unicode word boundaries), then optionally "(owner)", white space, ":" or "-".
std::optional<TodoComment> find_todo_comment(std::string_view line);

/// True when the text holds one of the four type words anywhere, a cheap test that lets the
/// scanner skip files with nothing to find.
bool may_hold_todo_comment(std::string_view text);

/// How old a file is, in the scanner's four steps.
std::string_view freshness_of(std::int64_t age_seconds);

/// The risk of one comment: `score` capped at 100, `level` from the uncapped sum.
struct TodoRisk {
  std::uint32_t score;
  std::string_view level;
};

TodoRisk todo_risk(std::string_view type, std::string_view text, bool has_assignee,
                   std::int64_t age_seconds);

}  // namespace qv::workspace
