/*
 * Checks three pure functions with tables of expected answers: finding a marker comment in one
 * line of text, scoring its risk, and naming its freshness from an age in seconds. No files or
 * clock are involved, so each row fixes input and result completely. The limits proved here are
 * what the scan of a whole workspace builds its items from.
 */
#include "workspace/todo_comments.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace qv::workspace {
namespace {

struct LineCase {
  std::string line;
  std::optional<std::string> type;  // none: no comment on the line
  // Left empty, it stands for the fallback text that the comparison below fills in.
  std::string text = {};
  std::optional<std::string> assignee = {};
  std::optional<std::uint64_t> column = {};
};

TEST(TodoComments, LineTable) {
  const LineCase cases[] = {
      {"// todo: lower case", std::nullopt},
      {"fixme", std::nullopt},
      {"xTODO here", std::nullopt},
      {"_TODO here", std::nullopt},
      {"éTODO no boundary after a letter", std::nullopt},
      {"// TODO:fix", "TODO", "fix", std::nullopt, 4},
      {"#TODO - fix", "TODO", "fix", std::nullopt, 2},
      {"/* NOTE fix */", "NOTE", "fix */", std::nullopt, 4},
      {"TODOS list", "TODO", "S list", std::nullopt, 1},
      {"  TODO(qa-team): ship it", "TODO", "ship it", "qa-team", 3},
      {"TODO(a.b@c_d-e): x", "TODO", "x", "a.b@c_d-e", 1},
      {"TODO(a b): x", "TODO", "(a b): x", std::nullopt, 1},
      {"TODO:", "TODO", "TODO:", std::nullopt, 1},
      {"   HACK   ", "HACK", "HACK", std::nullopt, 4},
      {"TODO: a FIXME: b", "TODO", "a FIXME: b", std::nullopt, 1},
      {"todo and TODO", "TODO", "", std::nullopt, 1},
      {"x = 1 // FIXME\u3000wide space", "FIXME", "wide space", std::nullopt, 10},
      {"\u00a0FIXME:\u00a0nbsp\u00a0", "FIXME", "nbsp", std::nullopt, 3},
      {"«TODO» after a mark", "TODO", "» after a mark", std::nullopt, 3},
  };
  for (const auto& c : cases) {
    const auto found = find_todo_comment(c.line);
    // Must be an assertion that ends the test: the lines below dereference both optionals, which
    // is valid only when both hold a value.
    ASSERT_EQ(found.has_value(), c.type.has_value()) << c.line;
    if (!found) {
      continue;
    }
    EXPECT_EQ(found->type, *c.type) << c.line;
    // A marker with nothing behind it yields the whole trimmed line as its text.
    EXPECT_EQ(found->text, c.text.empty() ? "todo and TODO" : c.text) << c.line;
    EXPECT_EQ(found->assignee, c.assignee) << c.line;
    EXPECT_EQ(found->column, c.column) << c.line;
  }
  EXPECT_EQ(find_todo_comment("  TODO(qa-team): ship it ")->source_line, "TODO(qa-team): ship it");
}

TEST(TodoComments, RiskScoresAndLevels) {
  constexpr std::int64_t day = 86'400;
  struct Case {
    const char* type;
    const char* text;
    bool assignee;
    std::int64_t age;
    std::uint32_t score;
    const char* level;
  };
  const Case cases[] = {
      {"NOTE", "x", true, 0, 24, "low"},
      {"TODO", "x", true, 0, 48, "medium"},
      {"TODO", "x", false, 0, 54, "medium"},
      {"HACK", "x", false, 0, 76, "high"},
      {"FIXME", "x", false, 0, 84, "high"},
      {"FIXME", "check the Auth TOKEN", false, 40 * day, 100, "critical"},  // 107
      {"FIXME", "security hole", false, 100 * day, 100, "critical"},        // 112
      {"NOTE", "author wrote this", true, 0, 42, "low"},                    // "auth" inside
      {"NOTE", "product owner", true, 0, 38, "low"},                        // "prod" inside
      {"NOTE", "temporary workaround hotfix", true, 0, 34, "low"},          // one group, once
      {"TODO", "ÉCRASER le SECRET", true, 0, 66, "medium"},                 // Unicode lower-casing
      {"TODO", "x", true, 31 * day - 1, 48, "medium"},
      {"TODO", "x", true, 31 * day, 53, "medium"},
      {"TODO", "x", true, 91 * day - 1, 53, "medium"},
      {"TODO", "x", true, 91 * day, 58, "medium"},
      {"TODO", "x", true, -5 * day, 48, "medium"},
      {"HACK", "crash", true, 0, 84, "high"},
      {"HACK", "crash", false, 0, 90, "critical"},
  };
  for (const auto& c : cases) {
    const auto risk = todo_risk(c.type, c.text, c.assignee, c.age);
    EXPECT_EQ(risk.score, c.score) << c.type << " " << c.text;
    EXPECT_EQ(risk.level, c.level) << c.type << " " << c.text;
  }
}

TEST(TodoComments, FreshnessSteps) {
  constexpr std::int64_t day = 86'400;
  // Whole days decide, so one second short of day 4 is still fresh. A negative age, from a file
  // dated ahead of the clock, is fresh too.
  const std::pair<std::int64_t, const char*> cases[] = {
      {-100, "fresh"},     {4 * day - 1, "fresh"},  {4 * day, "recent"}, {15 * day - 1, "recent"},
      {15 * day, "aging"}, {61 * day - 1, "aging"}, {61 * day, "stale"},
  };
  for (const auto& [age, freshness] : cases) {
    EXPECT_EQ(freshness_of(age), freshness) << age;
  }
}

}  // namespace
}  // namespace qv::workspace
