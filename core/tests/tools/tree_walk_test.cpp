/*
 * Runs walk_tree over small real folder trees and checks the entries it reports, their order and
 * the descriptors it holds. Most tests go through walked(), which turns each entry into a marked
 * path and lets an optional callback steer the walk. Results with siblings are sorted before the
 * comparison, because a directory yields its names in no fixed order.
 */
#include "tools/tree_walk.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/temp_dir.h"

namespace qv::tools {
namespace {

namespace fs = std::filesystem;
using qv::testing::TempDir;

// An entry is recorded before step is asked, so one answered with SkipChildren or Stop still
// appears in the result. Folders end in "/", links in "@", other types carry no mark, and an empty
// step means Continue throughout.
std::vector<std::string> walked(const TempDir& root, const WalkOptions& options,
                                const std::function<WalkStep(const WalkEntry&)>& step = {}) {
  std::vector<std::string> seen;
  walk_tree(root.path().string(), options, [&](const WalkEntry& entry) {
    EXPECT_EQ(entry.path, root.path().string() + "/" + std::string(entry.relative));
    EXPECT_TRUE(std::string(entry.relative).ends_with(entry.name));
    seen.push_back(std::string(entry.relative) + (entry.type == S_IFDIR   ? "/"
                                                  : entry.type == S_IFLNK ? "@"
                                                                          : ""));
    return step ? step(entry) : WalkStep::Continue;
  });
  return seen;
}

// Listing /proc/self/fd opens a descriptor that is counted too; it is in each count, so it cancels
// out when two are subtracted.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

TEST(TreeWalk, VisitsAFolderBeforeItsContentsAndNeverFollowsLinks) {
  TempDir root;
  root.write("a/b/c.txt", "x");
  root.write("top.txt", "x");
  TempDir outside;
  outside.write("secret.txt", "x");
  fs::create_directory_symlink(outside.path(), root / "a/link");
  auto seen = walked(root, {});
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "a/link@", "top.txt"}));
  // The order needs an unsorted walk of its own.
  const auto order = walked(root, {});
  const auto folder = std::find(order.begin(), order.end(), "a/b/");
  EXPECT_LT(folder, std::find(order.begin(), order.end(), "a/b/c.txt"));
}

// The root's direct entries are at depth 1. A folder at the limit is reported but its contents are
// not: with 2, a/b/ appears and a/b/c.txt does not.
TEST(TreeWalk, DepthLimitsWhatIsVisited) {
  TempDir root;
  root.write("a/b/c.txt", "x");
  EXPECT_TRUE(walked(root, {.max_depth = 0}).empty());
  EXPECT_EQ(walked(root, {.max_depth = 1}), std::vector<std::string>{"a/"});
  auto two = walked(root, {.max_depth = 2});
  std::sort(two.begin(), two.end());
  EXPECT_EQ(two, (std::vector<std::string>{"a/", "a/b/"}));
}

TEST(TreeWalk, SkippedFoldersAreNotEnteredAndStopEndsTheWalk) {
  TempDir root;
  root.write("skip/inner.txt", "x");
  root.write("keep/inner.txt", "x");
  auto seen = walked(root, {}, [](const WalkEntry& entry) {
    return entry.name == "skip" ? WalkStep::SkipChildren : WalkStep::Continue;
  });
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"keep/", "keep/inner.txt", "skip/"}));
  EXPECT_EQ(walked(root, {}, [](const WalkEntry&) { return WalkStep::Stop; }).size(), 1u);
}

TEST(TreeWalk, ADeepTreeHoldsAtMostTheAllowedHandlesAndIsWalkedWhole) {
  TempDir root;
  std::string deep;
  // Each round goes one folder deeper and adds a file, so a level lost to the handle limit would
  // lower the count of 40.
  for (int i = 0; i < 40; ++i) {
    deep += "d" + std::to_string(i) + "/";
    root.write(deep + "f.txt", "x");
  }
  const std::size_t before = open_descriptors();
  std::size_t most = 0;
  std::size_t files = 0;
  walk_tree(root.path().string(), {.max_open = 3}, [&](const WalkEntry& entry) {
    most = std::max(most, open_descriptors() - before);
    files += entry.type == S_IFREG ? 1 : 0;
    return WalkStep::Continue;
  });
  EXPECT_EQ(files, 40u);
  EXPECT_LE(most, 3u);
  EXPECT_EQ(open_descriptors(), before);
}

TEST(TreeWalk, AnUnreadableFolderIsLeftOutSilently) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every folder";
  }
  TempDir root;
  root.write("locked/inner.txt", "x");
  root.write("open.txt", "x");
  fs::permissions(root / "locked", fs::perms::none);
  auto seen = walked(root, {});
  // Rights come back before anything is checked, since a folder without them cannot be listed or
  // emptied by its owner.
  fs::permissions(root / "locked", fs::perms::owner_all);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"locked/", "open.txt"}));
}

}  // namespace
}  // namespace qv::tools
