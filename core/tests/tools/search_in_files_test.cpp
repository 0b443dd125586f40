/*
 * Exercises the search_in_files tool end to end: files are written to a temporary workspace, a
 * JSON query is sent, and the matches are compared by file, line and content. The tests cover how
 * text is split into lines, which files are left out, how include and exclude globs narrow the
 * search, and the cap on matches. Where several files can match, results are sorted or separated
 * per file, because the order between files is not fixed. Refusals are compared with their full
 * texts at the end.
 */
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tools/tool_fixture.h"
#include "tools/tool_paths.h"

namespace qv::tools {
namespace {

using nlohmann::json;

class SearchInFilesTest : public testing::ToolTest {
 protected:
  json search(const std::string& args) { return ok("search_in_files", args); }

  // "file:line" of every match, in order.
  std::vector<std::string> hits(const std::string& args) {
    // Keeps the tool's order, so a caller that expects matches from more than one file has to
    // sort.
    std::vector<std::string> found;
    const json answer = search(args);
    for (const json& match : answer["matches"]) {
      found.push_back(match["file"].get<std::string>() + ":" +
                      std::to_string(match["line"].get<int>()));
    }
    return found;
  }
};

TEST_F(SearchInFilesTest, FindsEachMatchingLineOnceWithItsWholeContent) {
  write("a.txt", "one needle\r\nno\nneedle needle\nlast needle");
  write("src/b.ts", "const needle = 1;\n");
  // The blanks around the query are trimmed; untrimmed, "  needle  " would match none of these
  // lines.
  json answer = search(R"({"query":"  needle  "})");
  EXPECT_EQ(answer["truncated"], false);
  json expected_a = json::array({
      {{"content", "one needle"}, {"file", "a.txt"}, {"line", 1}},
      {{"content", "needle needle"}, {"file", "a.txt"}, {"line", 3}},
      {{"content", "last needle"}, {"file", "a.txt"}, {"line", 4}},
  });
  json matches = answer["matches"];
  ASSERT_EQ(matches.size(), 4u) << matches.dump();
  // Walk order between files is the file system's; within a file, line order.
  json in_a = json::array();
  for (const json& match : matches) {
    if (match["file"] == "a.txt") {
      in_a.push_back(match);
    } else {
      EXPECT_EQ(match, (json{{"content", "const needle = 1;"}, {"file", "src/b.ts"}, {"line", 1}}));
    }
  }
  EXPECT_EQ(in_a, expected_a);
}

TEST_F(SearchInFilesTest, LineEndingsAreNeverPartOfAMatch) {
  write("crlf.txt", "a\r\nb\r\n");
  // Trimmed, a query never ends in a line ending.
  EXPECT_EQ(hits(R"({"query":"a\r"})"), std::vector<std::string>{"crlf.txt:1"});
  // The query is compared line by line, so text that spans a line break can't be found even though
  // the file contains these exact bytes.
  EXPECT_TRUE(hits(R"({"query":"a\r\nb"})").empty());
  write("cr.txt", "x\ry\n");
  EXPECT_EQ(hits(R"({"query":"x\ry"})"), std::vector<std::string>{"cr.txt:1"});
}

TEST_F(SearchInFilesTest, LeavesOutSkippedProtectedLinkedAndLargeFiles) {
  write("node_modules/pkg/index.js", "needle");
  write("build/out.txt", "needle");
  write(".git/config", "needle");
  write(".env", "needle");
  write("keys/server.pem", "needle");
  // The word has six bytes, so this file is exactly MAX_TOOL_FILE_BYTES long and is still
  // searched. The next one is a single byte longer and is left out.
  write("exact.txt", std::string(MAX_TOOL_FILE_BYTES - 6, 'x') + "needle");
  write("over.txt", std::string(MAX_TOOL_FILE_BYTES - 5, 'x') + "needle");
  // The link points to a file that does match, so following it would show up as a second hit.
  std::filesystem::create_symlink(path("exact.txt"), path("link.txt"));
  EXPECT_EQ(hits(R"({"query":"needle"})"), std::vector<std::string>{"exact.txt:1"});
}

TEST_F(SearchInFilesTest, IncludeAndExcludeMatchTheWorkspaceRelativePath) {
  write("src/app.ts", "needle");
  write("app.ts", "needle");
  write("src/app.js", "needle");
  write("src/gen/x.ts", "needle");
  auto sorted = [this](const std::string& args) {
    auto found = hits(args);
    std::sort(found.begin(), found.end());
    return found;
  };
  using V = std::vector<std::string>;
  // "*" crosses folders, so "*.ts" also takes src/gen/x.ts.
  EXPECT_EQ(sorted(R"({"query":"needle","includePattern":"*.ts"})"),
            (V{"app.ts:1", "src/app.ts:1", "src/gen/x.ts:1"}));
  // Both the snake-case and the camel-case spelling of a pattern key are accepted, here mixed in
  // one call. The exclude pattern wins over the include pattern for src/gen/x.ts.
  EXPECT_EQ(sorted(R"({"query":"needle","include_pattern":"*.ts","excludePattern":"src/gen/**"})"),
            (V{"app.ts:1", "src/app.ts:1"}));
  // A folder root still reports workspace-relative paths; so does a single-file root, to
  // which the patterns apply too.
  EXPECT_EQ(sorted(R"({"query":"needle","path":"src/gen"})"), (V{"src/gen/x.ts:1"}));
  EXPECT_EQ(sorted(R"({"query":"needle","path":"src/app.js"})"), (V{"src/app.js:1"}));
  // The single file is named directly as the root, yet the exclude pattern still removes it,
  // leaving an empty but successful answer.
  EXPECT_EQ(sorted(R"({"query":"needle","path":"src/app.js","excludePattern":"**/*.js"})"), V{});
}

TEST_F(SearchInFilesTest, StopsAtFiveHundredMatches) {
  std::string lines;
  // 499 matches stay one below the cap, so the flag must be off. The second write holds 499 + 2 =
  // 501, of which 500 are returned with the flag on.
  for (int i = 0; i < 499; ++i) {
    lines += "needle\n";
  }
  write("many.txt", lines);
  EXPECT_EQ(search(R"({"query":"needle"})")["truncated"], false);
  write("many.txt", lines + "needle\nneedle\n");
  json answer = search(R"({"query":"needle"})");
  EXPECT_EQ(answer["truncated"], true);
  EXPECT_EQ(answer["matches"].size(), 500u);
}

TEST_F(SearchInFilesTest, ARootNamedLikeASkippedFolderIsStillSearched) {
  write("build/notes.txt", "needle");
  EXPECT_EQ(hits(R"({"query":"needle","path":"build"})"),
            std::vector<std::string>{"build/notes.txt:1"});
}

TEST_F(SearchInFilesTest, InvalidFileBytesAreReplacedInAnswers) {
  // The byte C3 opens a two-byte character, but a space follows, so it is invalid and becomes
  // U+FFFD. The second line holds a genuine U+FFFD, which is valid and stays as it is.
  write("bin.txt", "caf\xC3 needle\nneedle \xEF\xBF\xBD\n");
  json matches = search(R"({"query":"needle"})")["matches"];
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0]["content"], "caf\uFFFD needle");
  // A query holding the replacement character finds it where invalid bytes were replaced.
  EXPECT_EQ(hits(R"({"query":"caf\uFFFD"})"), std::vector<std::string>{"bin.txt:1"});
}

TEST_F(SearchInFilesTest, RefusesWithTheToolsTexts) {
  write("a.txt", "x");
  // The refusals also show some order of checks. "src/.." is refused as outside although it would
  // resolve to the workspace itself, and a missing query is reported while the arguments are
  // decoded, before the root is looked at. Glob errors are prefixed with the name of the argument
  // they came from.
  expect_errors({
      {"search_in_files", R"({"query":"   "})", "query must not be empty"},
      {"search_in_files", R"({"query":"x","path":"./"})", "search root not found"},
      {"search_in_files", R"({"query":"x","path":"missing"})", "search root not found"},
      {"search_in_files", R"({"query":"x","path":"src/.."})", "path is outside the workspace"},
      {"search_in_files", R"({"query":"x","path":"/etc"})", "path is outside the workspace"},
      {"search_in_files", R"({"query":"x","includePattern":"["})",
       "invalid includePattern: error parsing glob '[': unclosed character class; missing ']'"},
      {"search_in_files", R"({"query":"x","excludePattern":"{a"})",
       "invalid excludePattern: error parsing glob '{a': unclosed alternate group; missing '}'"},
      {"search_in_files", R"({"path":"."})",
       "invalid args for search_in_files: missing field `query`"},
  });
}

}  // namespace
}  // namespace qv::tools
