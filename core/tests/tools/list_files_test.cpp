/*
 * Runs the list_files tool against a temporary workspace and checks which entries it reports, in
 * what form, and where it stops. Tests first write files through the fixture, then call the tool
 * with JSON arguments and compare the answer's "files", "path" and "truncated" fields. Most
 * comparisons go through a set of paths, since sibling order is not part of what they check. The
 * last test asks the skip-list function directly.
 */
#include "tools/list_files.h"

#include <set>

#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace qv::tools {
namespace {

namespace fs = std::filesystem;
using testing::ToolTest;

class ListFilesTest : public ToolTest {
 protected:
  // Collects the "path" fields into a set, which drops order and would also hide a duplicate
  // entry; tests that care about order or number read "files" directly.
  std::set<std::string> listed_paths(std::string_view args) const {
    std::set<std::string> paths;
    const auto result = ok("list_files", args);
    for (const auto& entry : result["files"]) {
      paths.insert(entry["path"].get<std::string>());
    }
    return paths;
  }
};

TEST_F(ListFilesTest, SkipsBuildOutputAndProtectedEntries) {
  write("src/lib/a.ts");
  write("build/out.o");
  write("node_modules/x/index.js");
  write(".env");
  write(".env.dir/inside.txt");  // a folder named like an environment file
  write("secrets/inner/file.txt");
  fs::create_symlink("src/lib/a.ts", path("link.ts"));
  // Neither the link, the skipped folders, the environment file or folder nor "secrets".
  EXPECT_EQ(listed_paths("{}"), (std::set<std::string>{"src"}));
  // The folder .env.dir is itself withheld, yet the walk goes into it and lists inside.txt,
  // because the environment rule looks at an entry's own name. Under "secrets" nothing shows up,
  // since that word counts anywhere in the path.
  EXPECT_EQ(listed_paths(R"({"recursive": true})"),
            (std::set<std::string>{"src", "src/lib", "src/lib/a.ts", ".env.dir/inside.txt"}));
  const auto listed = ok("list_files", R"({"path": "src", "recursive": true})");
  // The root "src" is not an entry of its own listing, so index 0 is src/lib and index 1 the file
  // in it: a folder comes before its contents.
  EXPECT_EQ(listed["files"][1],
            nlohmann::json({{"name", "a.ts"}, {"path", "src/lib/a.ts"}, {"type", "file"}}));
}

TEST_F(ListFilesTest, ARootWithASkippedNameIsStillWalked) {
  write("build/gen/x.txt");
  // The skip list applies to entries met during the walk, not to the folder the caller asked for.
  EXPECT_EQ(listed_paths(R"({"path": "build", "recursive": true})"),
            (std::set<std::string>{"build/gen", "build/gen/x.txt"}));
  EXPECT_EQ(ok("list_files", R"({"path": " build "})")["path"], "build");
}

TEST_F(ListFilesTest, DepthEightAtMost) {
  std::string deep;
  // Builds d1/d2/.../d10/, two levels deeper than the walk goes.
  for (int level = 1; level <= 10; ++level) {
    deep += fmt::format("d{}/", level);
  }
  fs::create_directories(path(deep));
  const auto result = ok("list_files", R"({"recursive": true})");
  EXPECT_EQ(result["files"].size(), 8u);
  EXPECT_EQ(result["files"].back()["path"], "d1/d2/d3/d4/d5/d6/d7/d8");
  // Stopping at the depth limit does not count as truncation; d9 and d10 are left out without a
  // sign.
  EXPECT_EQ(result["truncated"], false);
}

TEST_F(ListFilesTest, ThousandEntriesAtMost) {
  for (int i = 0; i < 1000; ++i) {
    write(fmt::format("f{}.txt", i));
  }
  auto result = ok("list_files", "{}");
  EXPECT_EQ(result["files"].size(), 1000u);
  // With exactly 1000 files nothing is missing, but the flag is already set: it says the limit was
  // reached, not that entries were dropped.
  EXPECT_EQ(result["truncated"], true);
  write("one-more.txt");
  result = ok("list_files", R"({"recursive": true})");
  EXPECT_EQ(result["files"].size(), 1000u);
  EXPECT_EQ(result["truncated"], true);
}

TEST_F(ListFilesTest, MissingFileAndOutside) {
  write("a.txt");
  // A missing folder is a successful answer with "exists" false, and that answer has no
  // "truncated" field. The path comes back trimmed.
  EXPECT_EQ(ok("list_files", R"({"path": " missing "})"),
            nlohmann::json({{"exists", false},
                            {"files", nlohmann::json::array()},
                            {"operation", "list_files"},
                            {"path", "missing"}}));
  expect_errors({
      {"list_files", R"({"path": "a.txt"})", "target is not a directory"},
      {"list_files", R"({"path": "../"})", "path is outside the workspace"},
  });
}

TEST_F(ListFilesTest, NamesThatAreNotUtf8AreShownLossily) {
  write("bad\xff.txt");
  const auto result = ok("list_files", "{}");
  EXPECT_EQ(result["files"][0]["name"], "bad\uFFFD.txt");
  EXPECT_TRUE(call("list_files", "{}").success);
  // The JSON library throws by default when it dumps invalid UTF-8, so the name has to be repaired
  // before the envelope is serialized.
  EXPECT_NE(serialize_result_envelope(call("list_files", "{}")).find("bad\uFFFD.txt"),
            std::string::npos);
}

TEST(SkippedListEntries, Names) {
  for (const char* name :
       {".git", "dist", "build", ".next", "target", ".DS_Store", "node_modules"}) {
    EXPECT_TRUE(is_skipped_list_entry(name)) << name;
  }
  EXPECT_FALSE(is_skipped_list_entry("Build"));
  EXPECT_FALSE(is_skipped_list_entry("builds"));
}

}  // namespace
}  // namespace qv::tools
