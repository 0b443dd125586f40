/*
 * Runs the scan command against real files in a temporary workspace and checks the JSON it
 * answers. Each test writes files, sometimes sets their modification time, then scans and reads
 * the items and the summary. Together they fix which files are read, how items are built and
 * sorted, and where the scan stops. Key order is part of what is checked, which is why answers are
 * parsed into ordered JSON and compared as dumped text.
 */
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "workspace/workspace_fixture.h"

namespace qv::workspace_testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

class TodoScan : public WorkspaceCommandTest {
 protected:
  ordered_json scan() { return ok("workspace_scan_todos", {{"workspace", root()}}); }

  // Gives the files that produced at least one item, which is less than all files read: a file
  // without a marker would not show up. Test files therefore each carry one.
  std::set<std::string> scanned_paths() {
    std::set<std::string> paths;
    // Kept in a variable because the loop walks a reference into it; looping over a temporary's
    // member would leave that reference dangling.
    const auto result = scan();
    for (const auto& item : result["todos"]) {
      paths.insert(item["relativePath"]);
    }
    return paths;
  }

  // Takes seconds since the Unix epoch and sets access and modification time alike, making a
  // file's age independent of when the test wrote it.
  void set_mtime(const fs::path& file, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
};

TEST_F(TodoScan, AnEmptyWorkspaceAnswersAnEmptySummary) {
  // The contents would match, so only the file's type can keep it out of the counts.
  workspace.write("image.png", "TODO: not text");
  const auto result = scan();
  EXPECT_EQ(result["todos"], ordered_json::array());
  const auto& summary = result["summary"];
  EXPECT_EQ(summary["total"], 0);
  EXPECT_EQ(summary["scannedFiles"], 0);
  EXPECT_EQ(summary["matchedFiles"], 0);
  // Types without a match are still listed with zero, while the owners' object stays empty.
  EXPECT_EQ(summary["byType"].dump(), R"({"FIXME":0,"HACK":0,"NOTE":0,"TODO":0})");
  EXPECT_EQ(summary["byAssignee"], ordered_json::object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : summary.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"total", "scannedFiles", "matchedFiles", "durationMs",
                                            "lastScanAt", "byType", "byAssignee", "highRiskCount",
                                            "staleCount"}));
  EXPECT_TRUE(summary["lastScanAt"].get<std::string>().ends_with("+00:00"));
}

TEST_F(TodoScan, WritesOneItemPerMatchingLine) {
  // Mixes CRLF and LF endings and leaves the last line without one: the carriage return must not
  // reach the text, and the last line must still be found.
  const auto file =
      workspace.write("src/App.ts", "a\r\n  // TODO(qa-team): ship it\r\nb\nFIXME last");
  set_mtime(file, 1'000'000'000);  // 2001: stale
  const auto result = scan();
  ASSERT_EQ(result["todos"].size(), 2u);
  const auto canonical = fs::canonical(workspace.path()).string();
  const auto& fixme = result["todos"][0];
  EXPECT_EQ(fixme["type"], "FIXME");
  EXPECT_EQ(fixme["line"], 4);
  const auto& todo = result["todos"][1];
  // The column counts the two leading spaces that the trimmed source line no longer shows, hence
  // 6. The age in days depends on today's date, so it is taken from the answer itself; the score
  // is 48 + 10 for age.
  EXPECT_EQ(todo.dump(),
            R"({"text":"ship it","fileUri":")" + canonical +
                R"(/src/App.ts","line":2,"type":"TODO","relativePath":"src/App.ts","column":6,)"
                R"("sourceLine":"// TODO(qa-team): ship it","assignee":"qa-team","language":"ts",)"
                R"("lastModifiedAt":"2001-09-09T01:46:40+00:00","ageDays":)" +
                std::to_string(todo["ageDays"].get<std::int64_t>()) +
                R"(,"freshness":"stale","riskScore":58,"riskLevel":"medium"})");
  const auto& summary = result["summary"];
  EXPECT_EQ(summary["total"], 2);
  EXPECT_EQ(summary["scannedFiles"], 1);
  EXPECT_EQ(summary["matchedFiles"], 1);
  EXPECT_EQ(summary["byType"].dump(), R"({"FIXME":1,"HACK":0,"NOTE":0,"TODO":1})");
  EXPECT_EQ(summary["byAssignee"].dump(), R"({"qa-team":1})");
  EXPECT_EQ(summary["highRiskCount"], 1);  // FIXME 78 + 6 + 10
  // Counts items, not files: both come from the same old file.
  EXPECT_EQ(summary["staleCount"], 2);
}

TEST_F(TodoScan, ChoosesFilesByTypeSizeContentsAndPlace) {
  // Extensions match in any letter case, and Dockerfile is taken by its full name.
  const std::vector<std::string> scanned = {"README.MD",  "Main.Swift", "Dockerfile", "app.env",
                                            "nginx.conf", "build.txt",  "a.json"};
  // Most of these fail by name or extension; the nested ones have an accepted extension and are
  // skipped for a folder on their path, at whatever depth it lies.
  const std::vector<std::string> skipped = {"Makefile",
                                            ".gitignore",
                                            "notes",
                                            "photo.jpg",
                                            ".env",
                                            "node_modules/a.js",
                                            "deep/dist/b.ts",
                                            "ios/Pods/c.swift",
                                            ".git/d.txt",
                                            "secret/e.ts",
                                            "lib/coverage/f.js"};
  for (const auto& path : scanned) {
    workspace.write(path, "TODO: x\n");
  }
  for (const auto& path : skipped) {
    workspace.write(path, "TODO: x\n");
  }
  // Size and binary boundaries.
  const std::string line = "TODO: big\n";
  // Padding brings the file to exactly 1 MiB, the largest size still read; the next one is a
  // single byte longer and is left out.
  workspace.write("exact.txt", line + std::string(1'048'576 - line.size(), ' '));
  workspace.write("over.txt", line + std::string(1'048'577 - line.size(), ' '));
  // Only the first 512 bytes are searched for a zero byte. At index 511 it marks the file as
  // binary; at index 512 it goes unseen and the file is scanned.
  std::string zero_at_511 = line + std::string(600, 'a');
  zero_at_511[511] = '\0';
  workspace.write("zero511.txt", zero_at_511);
  std::string zero_at_512 = line + std::string(600, 'a');
  zero_at_512[512] = '\0';
  workspace.write("zero512.txt", zero_at_512);
  // Its target is scanned under its own name, so the link must not add a second path.
  fs::create_symlink(workspace / "a.json", workspace / "link.json");

  auto expected = std::set<std::string>(scanned.begin(), scanned.end());
  expected.insert({"exact.txt", "zero512.txt"});
  EXPECT_EQ(scanned_paths(), expected);
  const auto result = scan();
  for (const auto& item : result["todos"]) {
    if (item["relativePath"] == "Dockerfile") {
      // Language comes from the lower-cased extension, and this name has none.
      EXPECT_TRUE(item["language"].is_null());
    } else if (item["relativePath"] == "README.MD") {
      EXPECT_EQ(item["language"], "md");
    } else if (item["relativePath"] == "Main.Swift") {
      EXPECT_EQ(item["language"], "swift");
    }
  }
}

TEST_F(TodoScan, StopsAfterTwoThousandFiveHundredFiles) {
  for (int i = 0; i < 3000; ++i) {
    workspace.write("f/" + std::to_string(i) + ".txt", "TODO: n\n");
  }
  // Which 2500 of the 3000 files get read is left open; with one marker in each, the total has to
  // equal the number of files.
  const auto result = scan();
  EXPECT_EQ(result["summary"]["scannedFiles"], 2500);
  EXPECT_EQ(result["summary"]["total"], 2500);
}

TEST_F(TodoScan, SortsByScoreThenTypeThenPathThenLine) {
  // Written before a.ts, so the order of creation cannot pass for the sorted order.
  workspace.write("b.ts", "TODO: one\nTODO: two\nNOTE: low\nHACK(x): mid\nFIXME: top\n");
  workspace.write("a.ts", "TODO: three\nHACK(y): mid\n");
  std::vector<std::string> order;
  const auto result = scan();
  for (const auto& item : result["todos"]) {
    order.push_back(item["relativePath"].get<std::string>() + ":" +
                    std::to_string(item["line"].get<int>()));
  }
  // FIXME 84; HACK with owner 70 (a before b); TODO 54 (a, then b by line); NOTE 30.
  EXPECT_EQ(order, (std::vector<std::string>{"b.ts:5", "a.ts:2", "b.ts:4", "a.ts:1", "b.ts:1",
                                             "b.ts:2", "b.ts:3"}));
}

TEST_F(TodoScan, AFileFromTheFutureIsFresh) {
  const auto file = workspace.write("later.ts", "TODO: x\n");
  // Lies ahead of the clock, which would make the age negative. The age is held at 0 and adds no
  // points, leaving 48 + 6 = 54, while the reported date stays as the file has it.
  set_mtime(file, 4'000'000'000);
  const auto result = scan();
  const auto& item = result["todos"][0];
  EXPECT_EQ(item["ageDays"], 0);
  EXPECT_EQ(item["freshness"], "fresh");
  EXPECT_EQ(item["riskScore"], 54);
  EXPECT_EQ(item["lastModifiedAt"], "2096-10-02T07:06:40+00:00");
}

TEST_F(TodoScan, AMissingWorkspaceIsRefused) {
  EXPECT_EQ(call("workspace_scan_todos", {{"workspace", root() + "/missing"}}),
            "rejected: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace qv::workspace_testing
