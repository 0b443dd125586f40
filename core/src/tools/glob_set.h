#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace qv::tools {

/// A set of glob patterns matched against whole workspace-relative paths ("src/app.ts"),
/// case-sensitively. `*` matches any run of characters and `?` any one character, "/" included;
/// `**` as a whole path component matches any number of folders, none included ("**/build"
/// matches "build" and "a/b/build", "dist/**" everything below "dist"); `[a-z]`, `[!a]` and
/// `[^a]` are character classes; `{a,b}` is a choice; a backslash escapes the next character.
class GlobSet {
 public:
  /// Compiles the patterns in order; the first one that does not parse fails the whole set with
  /// "error parsing glob '<pattern>': <reason>".
  static Result<GlobSet> compile(const std::vector<std::string>& patterns);

  /// True when any pattern matches the whole path.
  bool matches(std::string_view path) const;

  bool empty() const { return m_alternatives.empty(); }

  struct Token;
  /// One brace-free, `**`-free form of a pattern; a pattern matches when any of its forms does.
  struct Alternative {
    std::vector<Token> tokens;
    std::string literal_prefix;  // the text every match starts with
    std::string literal_suffix;  // and ends with
  };

 private:
  std::vector<Alternative> m_alternatives;
};

/// What one piece of a compiled pattern matches.
struct GlobSet::Token {
  enum class Kind { Literal, AnyChar, AnyRun, Class };
  Kind kind;
  std::string literal;  // Literal: the exact bytes
  struct Range {
    char32_t low;
    char32_t high;
  };
  std::vector<Range> ranges;  // Class: the members
  bool negated = false;       // Class: matches what is not a member
};

}  // namespace qv::tools
