/*
 * Writes files through the atomic writer and checks both the content and the complete list of
 * names in the folder, so that a forgotten temporary file fails a test. The fixture opens a
 * temporary folder and writes by name relative to its descriptor, with a callback that fills the
 * new file. Failure is provoked in three ways: a callback that reports an error, a process killed
 * while writing, and threads competing for one name.
 */
#include "support/atomic_file.h"

#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/temp_dir.h"
#include "support/fd_write.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using testing::file_contents;
using testing::TempDir;

// The callback owns its text, so it can run after the caller's string is gone.
FileFiller bytes(std::string text) {
  return [text = std::move(text)](int fd) { return write_all(fd, text); };
}

class AtomicFileTest : public ::testing::Test {
 protected:
  SysResult<Ok> write(const std::string& name, std::string text, NewFileOptions options = {}) {
    // The name is resolved against the open folder. In the options the first value is the mode, if
    // one is wanted, and the second says whether an existing file may be replaced.
    return write_file_at(folder.get(), name, bytes(std::move(text)), options);
  }

  TempDir dir;
  // Must follow dir, whose path it opens. O_PATH gives a descriptor that serves as a starting
  // point for names but cannot be read from.
  UniqueFd folder{::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
};

TEST_F(AtomicFileTest, ReplacesKeepingModeOrCreatesOnlyWhereFree) {
  ASSERT_TRUE(write("a.txt", "one"));
  fs::permissions(dir / "a.txt", fs::perms(0640));
  // The replacement is a new file, so the 0640 set above is kept only because the writer carries
  // it over.
  ASSERT_TRUE(write("a.txt", "two"));
  EXPECT_EQ(file_contents(dir / "a.txt"), "two");
  EXPECT_EQ(fs::status(dir / "a.txt").permissions(), fs::perms(0640));
  ASSERT_TRUE(write("b.txt", "bits", {0604, true}));
  EXPECT_EQ(fs::status(dir / "b.txt").permissions(), fs::perms(0604));

  const auto refused = write("a.txt", "three", {std::nullopt, false});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::errc::file_exists);
  EXPECT_EQ(file_contents(dir / "a.txt"), "two");
  // A dangling link holds the name too, and is never followed.
  fs::create_symlink(dir / "elsewhere.txt", dir / "link.txt");
  EXPECT_FALSE(write("link.txt", "x", {std::nullopt, false}));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
  // With replacing allowed, the link itself gives way to a regular file, and its target is still
  // not created.
  ASSERT_TRUE(write("link.txt", "replaced"));
  EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.txt"));
  EXPECT_EQ(qv::testing::entry_names(dir.path()),
            (std::set<std::string>{"a.txt", "b.txt", "link.txt"}));
}

TEST_F(AtomicFileTest, AFailedFillLeavesTheOldFileAndNothingElse) {
  ASSERT_TRUE(write("a.txt", "kept"));
  // Leaves a partly filled file before reporting the error, so the writer has something to
  // discard.
  const auto failed = write_file_at(folder.get(), "a.txt", [](int fd) -> SysResult<Ok> {
    (void)write_all(fd, "half");
    return Err{std::make_error_code(std::errc::no_space_on_device)};
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(file_contents(dir / "a.txt"), "kept");
  EXPECT_EQ(qv::testing::entry_names(dir.path()), (std::set<std::string>{"a.txt"}));
}

TEST_F(AtomicFileTest, AWriterKilledMidwayLeavesNothingBehind) {
  ASSERT_TRUE(write("a.txt", "kept"));
  // Both ways of finishing are tried: replacing an existing file, and creating one under a free
  // name.
  for (const bool replace : {true, false}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)write_file_at(folder.get(), replace ? "a.txt" : "new.txt", [](int fd) -> SysResult<Ok> {
        (void)write_all(fd, std::string(64 * 1024, 'x'));
        ::raise(SIGKILL);
        return Ok{};
      });
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Makes sure that the child died inside the callback. Had it gone on to _exit(0), the checks
    // below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  // SIGKILL leaves a process no chance to clean up, so the unfinished file must not have had a
  // name in the folder at that point.
  EXPECT_EQ(file_contents(dir / "a.txt"), "kept");
  EXPECT_EQ(qv::testing::entry_names(dir.path()), (std::set<std::string>{"a.txt"}));
}

TEST_F(AtomicFileTest, TheLongestNameCanBeReplaced) {
  // 255 bytes is the longest file name that Linux file systems commonly allow, so a temporary name
  // made by adding to this one would be refused.
  const std::string longest(255, 'l');
  ASSERT_TRUE(write(longest, "one"));
  ASSERT_TRUE(write(longest, "two"));
  EXPECT_EQ(file_contents(dir / longest), "two");
  EXPECT_EQ(qv::testing::entry_names(dir.path()), (std::set<std::string>{longest}));
}

TEST_F(AtomicFileTest, OneOfManyExclusiveCreatorsWins) {
  constexpr int writers = 20;
  std::vector<std::thread> threads;
  std::vector<bool> won(writers);
  for (int index = 0; index < writers; ++index) {
    threads.emplace_back([&, index] {
      won[index] = write("race.txt", std::to_string(index), {std::nullopt, false}).ok();
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  int winners = 0;
  for (int index = 0; index < writers; ++index) {
    if (won[index]) {
      ++winners;
      // The file must hold the number of the thread that was told it succeeded, so none of the
      // refused ones has written over it.
      EXPECT_EQ(file_contents(dir / "race.txt"), std::to_string(index));
    }
  }
  EXPECT_EQ(winners, 1);
}

TEST_F(AtomicFileTest, ProgramFilesAreOwnerOnly) {
  ASSERT_TRUE(write_file_atomically(dir / "prefs.json", "{}"));
  EXPECT_EQ(file_contents(dir / "prefs.json"), "{}");
  // No mode was asked for here: 0600 is what this function gives a new file by itself.
  EXPECT_EQ(fs::status(dir / "prefs.json").permissions(), fs::perms(0600));
  const auto failed = write_file_atomically(dir / "missing" / "prefs.json", "{}");
  ASSERT_FALSE(failed);
  // The whole message is fixed, with the full path and the system's number for the error; 2 is
  // ENOENT.
  EXPECT_EQ(failed.error(), "could not write " + (dir / "missing" / "prefs.json").string() +
                                ": No such file or directory (os error 2)");
}

TEST(AtomicTemporaryNames, AreRecognised) {
  // Both the leading dot and the ending count: "notes.tmp" lacks the dot, and ".hidden" lacks the
  // random part and ".tmp".
  EXPECT_TRUE(is_atomic_temporary(".qv.a1B2c3.tmp"));
  EXPECT_TRUE(is_atomic_temporary(".prefs.json.a1B2c3.tmp"));
  EXPECT_FALSE(is_atomic_temporary("notes.tmp"));
  EXPECT_FALSE(is_atomic_temporary(".hidden"));
}

}  // namespace
}  // namespace qv
