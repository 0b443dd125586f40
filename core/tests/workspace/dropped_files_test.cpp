/*
 * Checks read_dropped_file, which hands a file's content to a window as base64 only if that path
 * was dropped on that same window. The command tests first record a drop in drops and then call
 * the command, comparing either its JSON or its "rejected: " text. The last test drives the record
 * of drops directly with a clock of its own.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "workspace/workspace_fixture.h"

namespace qv::workspace_testing {
namespace {

namespace fs = std::filesystem;

class DroppedFileTest : public WorkspaceCommandTest {
 protected:
  std::string dropped(const std::string& path, const std::string& window = "main") {
    return call("read_dropped_file", {{"path", path}}, window);
  }
};

constexpr const char* kNotDropped =
    "rejected: Could not access dropped file: it was not dropped on this window";

TEST_F(DroppedFileTest, OnlyPathsDroppedOnTheCallingWindowAreRead) {
  const auto file = workspace.write("notes.txt", "hi").string();
  EXPECT_EQ(dropped(file), kNotDropped);
  // A drop on another window does not count for the caller, so the answer stays the same.
  drops->record("mobile-preview", {file});
  EXPECT_EQ(dropped(file), kNotDropped);
  drops->record("main", {file});
  // The two bytes of "hi" become four base64 characters, the last one padding.
  EXPECT_EQ(dropped(file),
            R"({"path":")" + file + R"(","name":"notes.txt","size":2,"content":"aGk="})");
  EXPECT_EQ(dropped(file + "/."), kNotDropped);  // the very text of the drop, nothing else
}

TEST_F(DroppedFileTest, FoldersSizesAndFailuresHaveTheirTexts) {
  // 10 * 1024 * 1024 = 10485760 bytes is the largest size accepted; one byte more is refused.
  const auto exact = workspace.write("exact.bin", std::string(10'485'760, 'x')).string();
  const auto over = workspace.write("over.bin", std::string(10'485'761, 'x')).string();
  const auto empty = workspace.write("empty.txt", "").string();
  const auto key = workspace.write("id_rsa", "private").string();
  const auto folder = (workspace / "folder").string();
  fs::create_directory(folder);
  const auto missing = (workspace / "missing.txt").string();
  // Every path is recorded, even the folder and the missing file, so the refusals below come from
  // the checks after the drop check.
  drops->record("main", {exact, over, empty, key, folder, missing});

  const auto big = ok("read_dropped_file", {{"path", exact}});
  EXPECT_EQ(big["size"], 10'485'760);
  // Base64 writes 4 characters for each started group of 3 bytes: 10485760 bytes make 3495254
  // groups, so 13981016 characters.
  EXPECT_EQ(big["content"].get<std::string>().size(), 13'981'016u);
  EXPECT_EQ(dropped(over), "rejected: Dropped file exceeds the 10 MB limit.");
  EXPECT_EQ(dropped(folder), "rejected: Dropped item is not a file.");
  EXPECT_EQ(dropped(missing),
            "rejected: Could not access dropped file: No such file or directory (os error 2)");
  const auto nothing = ok("read_dropped_file", {{"path", empty}});
  EXPECT_EQ(nothing["size"], 0);
  EXPECT_EQ(nothing["content"], "");
  EXPECT_EQ(ok("read_dropped_file", {{"path", key}})["content"], "cHJpdmF0ZQ==");
}

// The drop is matched by the link's own path, but the answer carries the path and name of the file
// it leads to.
TEST_F(DroppedFileTest, ALinkIsAnsweredUnderItsTarget) {
  const auto target = workspace.write("real name.txt", "x").string();
  const auto link = (workspace / "link").string();
  fs::create_symlink(target, link);
  drops->record("main", {link});
  const auto answer = ok("read_dropped_file", {{"path", link}});
  EXPECT_EQ(answer["path"], target);
  EXPECT_EQ(answer["name"], "real name.txt");
}

TEST(DroppedFiles, ADropIsForgottenAfterItsLifetime) {
  // The lambda reads now by reference, so adding to it moves the clock without waiting.
  auto now = commands::DroppedFiles::Clock::time_point();
  commands::DroppedFiles drops([&now] { return now; });
  drops.record("main", {"/a", "/b"});
  now += commands::DroppedFiles::kLifetime - std::chrono::seconds(1);
  EXPECT_TRUE(drops.admits("main", "/b"));
  EXPECT_FALSE(drops.admits("main", "/c"));
  // The age now equals kLifetime exactly, which already counts as expired.
  now += std::chrono::seconds(1);
  EXPECT_FALSE(drops.admits("main", "/a"));
}

}  // namespace
}  // namespace qv::workspace_testing
