/*
 * Finds task comments on single lines of text with a PCRE2 regex and rates them by age and risk.
 * The pattern is compiled on first use and shared by all threads, while each thread keeps its own
 * buffer for match results. A caller can test a whole text with the cheap word search first, then
 * pass its lines one by one to the regex. Freshness and risk are plain arithmetic on what was
 * found and on an age in seconds, so they touch no shared state.
 */
#include "workspace/todo_comments.h"

// Must come before pcre2.h: it makes the unsuffixed names such as pcre2_match stand for the 8-bit
// library, which takes UTF-8 bytes.
#define PCRE2_CODE_UNIT_WIDTH 8

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include <pcre2.h>

#include "support/utf8_text.h"

namespace qv::workspace {
namespace {

constexpr std::string_view kTodoPattern =
    R"(\b(TODO|FIXME|HACK|NOTE)(?:\(([A-Za-z0-9_.@-]+)\))?\s*[:-]?\s*(.*)$)";

// A line is at most a 1 MiB file; the pattern never backtracks much, so a limit this size is
// only a guard against a fault.
constexpr std::uint32_t kMatchLimit = 10'000'000;

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

struct CompiledPattern {
  std::unique_ptr<pcre2_code, CodeFree> code;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
};

// Compiled once for the process; matching only reads it, so scans share it freely.
const CompiledPattern& todo_pattern() {
  // A function-local static is initialised once even when several threads arrive together. If the
  // lambda throws, the next call tries again.
  static const CompiledPattern compiled = [] {
    int error = 0;
    PCRE2_SIZE offset = 0;
    CompiledPattern pattern{
        std::unique_ptr<pcre2_code, CodeFree>(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kTodoPattern.data()), kTodoPattern.size(),
                          PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_NO_UTF_CHECK, &error,
                          &offset, nullptr)),
        std::unique_ptr<pcre2_match_context, MatchContextFree>(
            pcre2_match_context_create(nullptr))};
    if (!pattern.code || !pattern.context) {
      throw std::logic_error("todo regex must compile");
    }
    pcre2_jit_compile(pattern.code.get(), PCRE2_JIT_COMPLETE);  // the interpreter if JIT is off
    pcre2_set_match_limit(pattern.context.get(), kMatchLimit);
    return pattern;
  }();
  return compiled;
}

// A match writes its offsets into this buffer, so threads cannot share one. The next match on the
// same thread overwrites them, so copy out what you need before matching again.
pcre2_match_data* thread_match_data() {
  thread_local std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(todo_pattern().code.get(), nullptr));
  return data.get();
}

// The ovector holds a start and an end offset for each group, at 2n and 2n + 1. An optional group
// that took no part is PCRE2_UNSET and must be caught before the subtraction. The result is a view
// into `line`.
std::optional<std::string_view> group(std::string_view line, const PCRE2_SIZE* ovector,
                                      std::size_t n) {
  if (ovector[2 * n] == PCRE2_UNSET) {
    return std::nullopt;
  }
  return line.substr(ovector[2 * n], ovector[2 * n + 1] - ovector[2 * n]);
}

template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view word) { return text.find(word) != text.npos; });
}

// A type that is none of the three named here, NOTE included, gets the lowest base.
std::uint32_t type_base(std::string_view type) {
  if (type == "FIXME") {
    return 78;
  }
  if (type == "HACK") {
    return 70;
  }
  return type == "TODO" ? 48 : 24;
}

constexpr std::int64_t kDay = 86'400;

}  // namespace

// The line must be valid UTF-8, because PCRE2_NO_UTF_CHECK skips the test and PCRE2's behaviour is
// undefined on broken input. The result owns copies of its strings, so it outlives both the line
// and the match buffer.
std::optional<TodoComment> find_todo_comment(std::string_view line) {
  const auto& pattern = todo_pattern();
  pcre2_match_data* data = thread_match_data();
  const int found = pcre2_match(pattern.code.get(), reinterpret_cast<PCRE2_SPTR>(line.data()),
                                line.size(), 0, PCRE2_NO_UTF_CHECK, data, pattern.context.get());
  // Negative values cover both "no match" and errors such as reaching the match limit; either way
  // the line counts as having no comment.
  if (found <= 0) {
    return std::nullopt;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  TodoComment comment;
  comment.type = ascii_upper(*group(line, ovector, 1));
  if (const auto owner = group(line, ovector, 2)) {
    const auto trimmed = trim_unicode_whitespace(*owner);
    if (!trimmed.empty()) {
      comment.assignee = std::string(trimmed);
    }
  }
  comment.source_line = std::string(trim_unicode_whitespace(line));
  const auto rest = trim_unicode_whitespace(group(line, ovector, 3).value_or(""));
  comment.text = rest.empty() ? comment.source_line : std::string(rest);
  if (const auto at = ascii_upper(line).find(comment.type); at != std::string::npos) {
    comment.column = at + 1;
  }
  return comment;
}

// Case-sensitive like the regex, which needs one of these words literally. A false result
// therefore means no line of the text can match.
bool may_hold_todo_comment(std::string_view text) {
  constexpr std::array<std::string_view, 4> types = {"TODO", "FIXME", "HACK", "NOTE"};
  return contains_any(text, types);
}

// The bounds are exclusive: exactly 4 days (345,600 s) is already "recent". A negative age, from a
// file dated in the future, is "fresh".
std::string_view freshness_of(std::int64_t age_seconds) {
  if (age_seconds < 4 * kDay) {
    return "fresh";
  }
  if (age_seconds < 15 * kDay) {
    return "recent";
  }
  return age_seconds < 61 * kDay ? "aging" : "stale";
}

TodoRisk todo_risk(std::string_view type, std::string_view text, bool has_assignee,
                   std::int64_t age_seconds) {
  constexpr std::array<std::string_view, 7> security = {
      "security", "auth", "token", "secret", "password", "permission", "vulnerability"};
  constexpr std::array<std::string_view, 9> breakage = {
      "crash", "panic", "broken", "urgent", "critical", "prod", "production", "data loss", "leak"};
  constexpr std::array<std::string_view, 4> stopgap = {"temporary", "workaround", "remove before",
                                                       "hotfix"};
  const std::string lowered = unicode_lower(text);
  std::uint32_t sum = type_base(type);
  sum += contains_any(lowered, security) ? 18 : 0;
  sum += contains_any(lowered, breakage) ? 14 : 0;
  sum += contains_any(lowered, stopgap) ? 10 : 0;
  sum += has_assignee ? 0 : 6;
  sum += age_seconds >= 91 * kDay ? 10 : age_seconds >= 31 * kDay ? 5 : 0;
  const std::string_view level = sum >= 85   ? "critical"
                                 : sum >= 70 ? "high"
                                 : sum >= 45 ? "medium"
                                             : "low";
  return {std::min<std::uint32_t>(sum, 100), level};
}

}  // namespace qv::workspace
