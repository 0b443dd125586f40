/*
 * Checks workspace_list_files: which entries it leaves out, the metadata it gives for the rest,
 * how deep it goes and how it words its failures. The list() helper returns the raw answer in the
 * order of the walk, while rel_paths() reduces it to sorted relative paths, for tests where the
 * order of siblings must not matter.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "workspace/workspace_fixture.h"

namespace qv::workspace_testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

class Listing : public WorkspaceCommandTest {
 protected:
  // With null the opts key is left out altogether, which is a different request from an empty
  // object; a test below checks that both give the same listing.
  ordered_json list(const json& opts = nullptr) {
    json args = {{"workspace", root()}};
    if (!opts.is_null()) {
      args["opts"] = opts;
    }
    return ok("workspace_list_files", args);
  }

  std::vector<std::string> rel_paths(const json& opts = nullptr) {
    std::vector<std::string> paths;
    for (const auto& entry : list(opts)) {
      paths.push_back(entry["relPath"]);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

// Folders stay listed even when everything in them is left out: keys appears without server.pem,
// and packages/a without its node_modules and build. build.gradle shows that the exclusion of
// build takes the whole name, not its beginning.
TEST_F(Listing, LeavesOutDefaultExcludesAndProtectedEntries) {
  for (const auto* path :
       {"src/app.ts", "build.gradle", "node_modules/x/index.js", "packages/a/node_modules/y.js",
        "packages/a/build/out.js", "dist/bundle.js", ".git/HEAD", "target/debug/app", ".next/cache",
        ".env", "keys/server.pem", ".aws/credentials", "docs/readme.md"}) {
    workspace.write(path, "x");
  }
  EXPECT_EQ(rel_paths(), (std::vector<std::string>{"build.gradle", "docs", "docs/readme.md", "keys",
                                                   "packages", "packages/a", "src", "src/app.ts"}));
  EXPECT_EQ(rel_paths(json::object()), rel_paths());
  // The caller's patterns add to the default excludes, as node_modules and the others stay hidden.
  // "*.md" also reaches docs/readme.md, one folder down.
  EXPECT_EQ(rel_paths({{"exclude", {"*.md"}}}),
            (std::vector<std::string>{"build.gradle", "docs", "keys", "packages", "packages/a",
                                      "src", "src/app.ts"}));
  // A pattern naming only the folder leaves its contents listed.
  EXPECT_EQ(rel_paths({{"exclude", {"**/src"}}, {"maxDepth", nullptr}}),
            (std::vector<std::string>{"build.gradle", "docs", "docs/readme.md", "keys", "packages",
                                      "packages/a", "src/app.ts"}));
}

TEST_F(Listing, WritesEachEntryWithItsMetadata) {
  workspace.write("empty.txt", "");
  workspace.write("dir/file.txt", "12345");
  fs::create_directory_symlink(workspace / "dir", workspace / "dirlink");
  const auto old = workspace.write("old.txt", "x");
  // One day before the epoch, which the listing must report as 0 and not as a negative time.
  const struct timespec times[2] = {{-86400, 0}, {-86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
  // The time is set after the file is written, since writing would change it again. In
  // milliseconds the fraction .987654321 is cut to 987; rounding would give 988.
  const struct timespec precise[2] = {{1700000000, 987654321}, {1700000000, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (workspace / "dir/file.txt").c_str(), precise, 0), 0);

  std::map<std::string, ordered_json> by_path;
  for (const auto& entry : list()) {
    by_path[entry["relPath"]] = entry;
  }
  const auto canonical = fs::canonical(workspace.path()).string();
  const auto& file = by_path["dir/file.txt"];
  // Comparing the dumped text also fixes the order of the keys, which ordered_json keeps as they
  // came.
  EXPECT_EQ(file.dump(), R"({"path":")" + canonical +
                             R"(/dir/file.txt","relPath":"dir/file.txt",)"
                             R"("name":"file.txt","kind":"file","size":5,"mtime":1700000000987})");
  EXPECT_EQ(by_path["dir"]["kind"], "directory");
  EXPECT_TRUE(by_path["dir"]["size"].is_null());
  // A link to a folder is listed as a file without a size and is not entered.
  EXPECT_EQ(by_path["dirlink"]["kind"], "file");
  EXPECT_TRUE(by_path["dirlink"]["size"].is_null());
  // count() is used because operator[] would insert the missing key.
  EXPECT_EQ(by_path.count("dirlink/file.txt"), 0u);
  EXPECT_EQ(by_path["empty.txt"]["size"], 0);
  EXPECT_EQ(by_path["old.txt"]["mtime"], 0);
}

// The root's direct entries have depth 1, so d.txt lies at depth 4 and a limit of 3 ends at a/b/c.
TEST_F(Listing, DepthLimitsTheListing) {
  workspace.write("a/b/c/d.txt", "x");
  EXPECT_EQ(rel_paths({{"maxDepth", 0}}), std::vector<std::string>{});
  EXPECT_EQ(rel_paths({{"maxDepth", 1}}), std::vector<std::string>{"a"});
  EXPECT_EQ(rel_paths({{"maxDepth", 3}}), (std::vector<std::string>{"a", "a/b", "a/b/c"}));
  // The walk visits a folder before its contents.
  const auto entries = list();
  // Stops the test if entries are missing, as the indexes below would run past the end.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0]["relPath"], "a");
  EXPECT_EQ(entries[3]["relPath"], "a/b/c/d.txt");
}

// A bad glob is well-formed as an argument and fails only when it is parsed, so its text lacks the
// "invalid args" prefix. Wrong types and ranges carry it, and 8.0 is refused although its value is
// whole.
TEST_F(Listing, FailuresHaveTheirTexts) {
  workspace.write("a.txt", "x");
  EXPECT_EQ(call("workspace_list_files", {{"workspace", root()}, {"opts", {{"exclude", {"["}}}}}),
            "rejected: error parsing glob '[': unclosed character class; missing ']'");
  EXPECT_EQ(call("workspace_list_files", {{"workspace", root() + "/missing"}}),
            "rejected: No such file or directory (os error 2)");
  const std::string prefix = "rejected: invalid args `opts` for command `workspace_list_files`: ";
  EXPECT_EQ(call("workspace_list_files", {{"workspace", root()}, {"opts", {{"maxDepth", -1}}}}),
            prefix + "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(call("workspace_list_files", {{"workspace", root()}, {"opts", {{"maxDepth", 8.0}}}}),
            prefix + "invalid type: floating point `8.0`, expected u64");
  EXPECT_EQ(call("workspace_list_files", {{"workspace", root()}, {"opts", {{"exclude", {1}}}}}),
            prefix + "invalid type: integer `1`, expected a string");
  EXPECT_EQ(call("workspace_list_files", {{"workspace", root()}, {"opts", "all"}}),
            prefix + "invalid type: string \"all\", expected struct ListFilesOpts");
}

}  // namespace
}  // namespace qv::workspace_testing
