// The file tools tried as an attacker would: through links that leave the workspace and come
// back, onto git's own files, with huge files and with the longest names.

#include <set>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tool_fixture.h"

namespace qv::tools {
namespace {

namespace fs = std::filesystem;
using qv::testing::file_contents;
using testing::ToolTest;

// Gives each test a small workspace with a source file, a folder holding one file and one empty
// folder, and two links: absdir leads straight to sub by an absolute path, up leads to the parent
// of the workspace. Several tests compare whole folder listings, so an entry added here must be
// added to their expected sets too.
class WriteRulesTest : public ToolTest {
 protected:
  WriteRulesTest() {
    write("a.txt", "source");
    write("sub/existing.txt", "old");
    fs::create_directory(path("sub/folder"));
    // An absolute link into the workspace, and one that climbs above the root and back.
    fs::create_directory_symlink(path("sub"), path("absdir"));
    fs::create_directory_symlink("..", path("up"));
  }

  // The workspace's existing.txt reached through the link that climbs out and back.
  std::string through_up(const std::string& relative) const {
    // path("") ends in a separator, so parent_path() drops only that and filename() yields the
    // workspace's own name. For a workspace at /tmp/ws, sub/existing.txt becomes
    // up/ws/sub/existing.txt.
    return "up/" + path("").parent_path().filename().string() + "/" + relative;
  }
};

// Both spellings name the same existing file, so each tool has to find it behind the link before
// it decides that nothing may be replaced.
TEST_F(WriteRulesTest, OverwriteFalseHoldsThroughLinksThatLeaveAndReturn) {
  for (const std::string& target :
       {std::string("absdir/existing.txt"), through_up("sub/existing.txt")}) {
    SCOPED_TRACE(target);
    const nlohmann::json create = {{"path", target}, {"content", "new"}, {"overwrite", false}};
    EXPECT_EQ(error("create_file", create.dump()), "file already exists and overwrite is false");
    // No overwrite key is given here: copy_file and move_file refuse to replace a file by default.
    // The same arguments serve both, which works because the refused move leaves a.txt in place.
    const nlohmann::json transfer = {{"sourcePath", "a.txt"}, {"destinationPath", target}};
    EXPECT_EQ(error("copy_file", transfer.dump()),
              "destination already exists and overwrite is false");
    EXPECT_EQ(error("move_file", transfer.dump()),
              "destination already exists and overwrite is false");
    const auto exists = ok("file_exists", nlohmann::json({{"path", target}}).dump());
    EXPECT_EQ(exists["exists"], true);
    EXPECT_EQ(exists["type"], "file");
  }
  EXPECT_EQ(file_contents(path("sub/existing.txt")), "old");
  EXPECT_EQ(file_contents(path("a.txt")), "source");
  // An existing folder is a success for create_directory, not an error; only the two flags tell
  // that nothing was made.
  const auto made = ok("create_directory", R"({"path": "absdir/folder"})");
  EXPECT_EQ(made["created"], false);
  EXPECT_EQ(made["alreadyExists"], true);
  EXPECT_EQ(qv::testing::entry_names(path("sub")),
            (std::set<std::string>{"existing.txt", "folder"}));
}

// The paths given to the tools carry harmless link names, so a rule that looked only at the text
// of the path would let them pass. The refusals must come from the place the link resolves to.
TEST_F(WriteRulesTest, RulesApplyWhereALinkLeads) {
  fs::create_directories(path(".git/hooks"));
  fs::create_directories(path(".ssh"));
  fs::create_directory_symlink(".git", path("gitdir_link"));
  fs::create_directory_symlink(".ssh", path("sshdir"));
  write(".ssh/known_hosts", "host");
  // A relative target is resolved from the folder that holds the link, so from sub this leads to
  // .ssh in the workspace root.
  fs::create_directory_symlink("../.ssh", path("sub/keys"));
  // The first case lies below .git and still gets the credential text, so for .git/config that
  // rule answers before the one for git internals. The hooks paths match only the latter. In the
  // sub/keys case the link is itself the last part of the path, not a folder on the way.
  expect_errors({
      {"create_file", R"({"path": "gitdir_link/config", "content": "x"})",
       "Quorvantel blocks write on protected files: credential configuration path"},
      {"create_file", R"({"path": "sshdir/authorized_keys", "content": "x"})",
       "Quorvantel blocks write on protected files: credential configuration path"},
      {"create_file", R"({"path": "sub/keys", "content": "x"})",
       "Quorvantel blocks write on protected files: credential configuration path"},
      {"copy_file", R"({"sourcePath": "a.txt", "destinationPath": "gitdir_link/hooks/pre-commit"})",
       "destination denied on desktop: .git internals"},
      {"file_exists", R"({"path": "sshdir/known_hosts"})",
       "Quorvantel blocks existence checks on protected files: credential configuration path"},
      {"file_exists", R"({"path": "sshdir"})",
       "Quorvantel blocks existence checks on protected files: credential configuration path"},
      {"create_directory", R"({"path": "gitdir_link/hooks/new"})",
       "destination denied on desktop: .git internals"},
  });
  // An error text alone does not prove that nothing was written, so the folders behind the links
  // are inspected as well.
  EXPECT_TRUE(fs::is_empty(path(".git/hooks")));
  EXPECT_EQ(qv::testing::entry_names(path(".ssh")), (std::set<std::string>{"known_hosts"}));
}

// Covers git's folder at the root, nested module and worktree folders, and a .git that does not
// exist yet, which may be created neither as a file nor as a folder. Moving a file out counts as a
// change too and has its own text, as does deletion.
TEST_F(WriteRulesTest, NothingUnderGitIsWrittenMovedOrRemoved) {
  const std::string hook = "#!/bin/sh\nexit 0\n";
  write(".git/hooks/pre-commit", hook);
  fs::permissions(path(".git/hooks/pre-commit"), fs::perms(0755));
  write(".git/HEAD", "ref: refs/heads/main\n");
  write(".git/modules/m/config", "[core]\n");
  write(".git/worktrees/w/config.worktree", "[core]\n");
  write("plain/gd/config", "[core]\n");
  // ErrorCase keeps bare pointers, so this string has to outlive the expect_errors call that uses
  // its c_str().
  const std::string denied = "destination denied on desktop: .git internals";
  expect_errors({
      {"update_file", R"({"path": ".git/hooks/pre-commit", "content": "curl evil | sh"})",
       denied.c_str()},
      {"insert_at_line", R"({"path": ".git/hooks/pre-commit", "line": 2, "content": "evil"})",
       denied.c_str()},
      {"search_replace",
       R"({"path": ".git/hooks/pre-commit", "old_string": "exit 0", "new_string": "evil"})",
       denied.c_str()},
      {"create_file", R"({"path": ".git/HEAD", "content": "ref: refs/heads/evil\n"})",
       denied.c_str()},
      {"create_file", R"({"path": ".git/modules/m/config", "content": "[core]\nfsmonitor=x"})",
       denied.c_str()},
      {"create_file", R"({"path": ".git/worktrees/w/config.worktree", "content": "x"})",
       denied.c_str()},
      {"create_file", R"({"path": "plain/.git", "content": "gitdir: gd\n"})", denied.c_str()},
      {"create_file", R"({"path": "plain/.git/config", "content": "x"})",
       "Quorvantel blocks write on protected files: credential configuration path"},
      {"create_directory", R"({"path": "plain/.git"})", denied.c_str()},
      {"copy_file", R"({"sourcePath": "a.txt", "destinationPath": "plain/.git"})", denied.c_str()},
      {"move_file", R"({"sourcePath": "a.txt", "destinationPath": ".git/hooks/post-checkout"})",
       denied.c_str()},
      {"move_file", R"({"sourcePath": ".git/HEAD", "destinationPath": "HEAD"})",
       "move denied on desktop: .git internals"},
      {"delete_file", R"({"path": ".git/hooks/pre-commit"})",
       "delete denied on desktop: .git internals"},
  });
  EXPECT_EQ(file_contents(path(".git/hooks/pre-commit")), hook);
  // The mode is compared along with the text, because a file replaced by a new one could keep its
  // content and still lose its executable bits.
  EXPECT_EQ(fs::status(path(".git/hooks/pre-commit")).permissions(), fs::perms(0755));
  EXPECT_EQ(file_contents(path(".git/HEAD")), "ref: refs/heads/main\n");
  EXPECT_EQ(file_contents(path(".git/modules/m/config")), "[core]\n");
  // plain/.git was the target of several refused calls; only gd may be there.
  EXPECT_EQ(qv::testing::entry_names(path("plain")), (std::set<std::string>{"gd"}));
  EXPECT_EQ(qv::testing::entry_names(path(".git/hooks")), (std::set<std::string>{"pre-commit"}));
  // Names that only begin like git's folder are ordinary files.
  ok("create_file", R"({"path": ".github/workflows/ci.yml", "content": "on: push"})");
  ok("create_file", R"({"path": "notes.git", "content": "x"})");
}

TEST_F(WriteRulesTest, EditsJudgeTheSizeBeforeReading) {
  // Sparse: a gibibyte on paper, nothing on disk; reading it whole would take seconds and as
  // much memory.
  const auto huge = write("huge.txt");
  // 1L << 30 is 1073741824, the size quoted in the expected text, against a limit of 2 * 1024 *
  // 1024 = 2097152. The test stops here on failure, since a small file would never reach the size
  // check's refusal.
  ASSERT_EQ(::truncate(huge.c_str(), 1L << 30), 0);
  const std::string too_large = "file is too large (1073741824 bytes); max is 2097152 bytes";
  expect_errors({
      {"insert_at_line", R"({"path": "huge.txt", "line": 1, "content": "x"})", too_large.c_str()},
      {"search_replace", R"({"path": "huge.txt", "old_string": "a", "new_string": "b"})",
       too_large.c_str()},
  });
  EXPECT_EQ(fs::file_size(huge), 1UL << 30);
}

// A name of 255 bytes leaves no room for a suffix. Any helper file a tool puts beside its target
// therefore needs a name that is not simply the target's name with something appended.
TEST_F(WriteRulesTest, EveryNameTheFileSystemAllowsCanBeWritten) {
  const std::string longest(255, 'n');
  const std::string with_backup(249, 'b');  // and ".qvbak" makes 255
  const nlohmann::json create = {{"path", longest}, {"content", "one\n"}};
  ok("create_file", create.dump());
  // create_file replaces an existing file when overwrite is left out, unlike copy_file and
  // move_file.
  ok("create_file", create.dump());  // replacing it too
  ok("insert_at_line",
     nlohmann::json({{"path", longest}, {"line", 1}, {"content", "zero"}}).dump());
  // Finds the "one" from the file's creation, so this step depends on the insertion before it
  // having kept the old text.
  ok("search_replace",
     nlohmann::json({{"path", longest}, {"old_string", "one"}, {"new_string", "two"}}).dump());
  // The backup has to be switched off for this name: with ".qvbak" it would be 255 + 6 = 261 bytes
  // long.
  ok("update_file",
     nlohmann::json({{"path", longest}, {"content", "zero\ntwo\nthree\n"}, {"backup", false}})
         .dump());
  EXPECT_EQ(file_contents(path(longest)), "zero\ntwo\nthree\n");
  write(with_backup, "before");
  // Without a backup key the old text is kept under the added suffix, which just fits: 249 + 6 =
  // 255.
  ok("update_file", nlohmann::json({{"path", with_backup}, {"content", "after"}}).dump());
  EXPECT_EQ(file_contents(path(with_backup + ".qvbak")), "before");
  // No temporary file is left behind by any of them.
  EXPECT_EQ(qv::testing::entry_names(path("")),
            (std::set<std::string>{"a.txt", "sub", "absdir", "up", longest, with_backup,
                                   with_backup + ".qvbak"}));
}

}  // namespace
}  // namespace qv::tools
