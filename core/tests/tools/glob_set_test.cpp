/*
 * Pins how GlobSet compiles lists of glob patterns and matches relative paths against them. Two of
 * the tests are tables run through a loop: one pairs a single pattern and path with the expected
 * answer, the other pairs a malformed pattern with its exact error text. A compile result has to
 * be checked with ok() before value() is read, so the loops stop at the first pattern that
 * unexpectedly parses or fails to parse. The remaining test covers sets of two patterns and of
 * none.
 */
#include "tools/glob_set.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::tools {
namespace {

struct MatchCase {
  std::string pattern;
  std::string path;
  bool matches;
};

TEST(GlobSet, MatchesWholeRelativePaths) {
  const MatchCase cases[] = {
      // "**" as a component: any number of folders, none included
      {"**/node_modules", "node_modules", true},
      {"**/node_modules", "a/b/node_modules", true},
      {"**/node_modules", "a/xnode_modules", false},
      {"**/node_modules", "node_modules/x", false},
      {"**/node_modules/**", "node_modules/x/y.js", true},
      {"**/node_modules/**", "node_modules", false},
      {"**/node_modules/**", "a/node_modules/y.js", true},
      {"**/build", "build.gradle", false},
      {"**/build", "src/build", true},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "ab", false},
      {"a/**", "a/x/y", true},
      {"**", "anything/at/all", true},
      // "*" and "?" cross folders
      {"*.md", "README.md", true},
      {"*.md", "docs/deep/guide.md", true},
      {"*.md", "guide.mdx", false},
      {"src", "src/app.ts", false},
      {"src/**", "src/app.ts", true},
      {"a?c", "a/c", true},
      {"a?c", "abbc", false},
      {"?", "é", true},
      {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      // classes, choices and escapes
      {"[abc].txt", "b.txt", true},
      {"[!abc].txt", "b.txt", false},
      {"[^abc].txt", "d.txt", true},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "dx", false},
      {"[]]", "]", true},
      {"[é-ë]", "ê", true},
      {"*.{ts,tsx}", "src/App.tsx", true},
      {"*.{ts,tsx}", "src/App.js", false},
      {"{a,b}/{c,d}", "b/c", true},
      {"\\*.txt", "*.txt", true},
      {"\\*.txt", "a.txt", false},
      {"a,b", "a,b", true},
      // case-sensitive, whole path
      {"*.MD", "readme.md", false},
      {"", "", true},
      {"", "a", false},
  };
  // A fresh one-pattern set is compiled per row, so a match can't come from another row's pattern.
  for (const auto& c : cases) {
    auto set = GlobSet::compile({c.pattern});
    ASSERT_TRUE(set.ok()) << c.pattern << ": " << set.error();
    EXPECT_EQ(set.value().matches(c.path), c.matches) << c.pattern << " on " << c.path;
  }
}

TEST(GlobSet, AnyPatternOfTheSetMatches) {
  auto set = GlobSet::compile({"**/dist", "*.log"});
  ASSERT_TRUE(set.ok());
  EXPECT_TRUE(set.value().matches("dist"));
  EXPECT_TRUE(set.value().matches("a/b.log"));
  EXPECT_FALSE(set.value().matches("a/b.txt"));
  // An empty list is a valid input: it compiles, and the resulting set reports itself empty.
  EXPECT_TRUE(GlobSet::compile({}).value().empty());
}

TEST(GlobSet, APatternThatDoesNotParseFailsTheWholeSet) {
  const std::pair<std::string, std::string> cases[] = {
      {"[", "error parsing glob '[': unclosed character class; missing ']'"},
      {"a[b", "error parsing glob 'a[b': unclosed character class; missing ']'"},
      {"[z-a]", "error parsing glob '[z-a]': invalid range; 'z' > 'a'"},
      {"{a,b", "error parsing glob '{a,b': unclosed alternate group; missing '}'"},
      {"a}", "error parsing glob 'a}': unopened alternate group; missing '{'"},
      {"{a,{b}}", "error parsing glob '{a,{b}}': nested alternate groups are not allowed"},
      {"a\\", "error parsing glob 'a\\': dangling '\\'"},
  };
  for (const auto& [pattern, text] : cases) {
    // The good pattern comes first, so the row shows that one bad member makes the whole compile
    // fail and that the error quotes the bad pattern, not the list.
    auto set = GlobSet::compile({"**/ok", pattern});
    ASSERT_FALSE(set.ok()) << pattern;
    EXPECT_EQ(set.error(), text);
  }
  // Thirteen groups of two choices stand for 2^13 = 8192 alternatives of 14 + 13 = 27 characters
  // each. Every group is well formed, so the refusal comes from the size of the pattern and not
  // from its syntax; the error text is left open.
  auto braces = GlobSet::compile({std::string(14, 'x') + "{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}"
                                                         "{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}"});
  EXPECT_FALSE(braces.ok());
}

}  // namespace
}  // namespace qv::tools
