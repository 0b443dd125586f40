/*
 * Calls the file tools by name with JSON arguments and checks the JSON answer, the exact error
 * text and what is left on disk. Each test lays out a small workspace through the fixture, and
 * most run a table of refused calls before the calls that succeed, so the later steps rely on the
 * refusals having changed nothing. The cross-device tests mount a second file system inside the
 * workspace so that a move has to copy and then remove, and they are skipped where mounting is not
 * permitted.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "tool_fixture.h"
#include "tools/tool_paths.h"

namespace qv::tools {
namespace {

namespace fs = std::filesystem;
using qv::testing::file_contents;
using testing::ToolTest;

class FileManageTest : public ToolTest {};

TEST_F(FileManageTest, DeleteFile) {
  // The manifest really exists, so its row below fails because of its name and not because the
  // file is missing.
  write("package.json", "{}");
  write("target.txt", "t");
  write("keep.txt", "k");
  fs::create_directory(path("dir"));
  // The link text is relative, so it resolves against the folder that holds the link, which is the
  // workspace root here.
  fs::create_symlink("target.txt", path("link"));
  expect_errors({
      {"delete_file", R"({"path": "dir"})", "path is a directory; use a dedicated directory tool"},
      {"delete_file", R"({"path": "package.json"})",
       "delete denied on desktop: project manifest / lock file"},
      {"delete_file", R"({"path": "none"})", "file not found or not readable"},
      {"delete_file", R"({"path": "../x"})", "path is outside the workspace"},
      {"delete_file", R"({"path": ".env.local"})", "file not found or not readable"},
  });
  // A link is resolved: its target is what gets deleted.
  EXPECT_EQ(ok("delete_file", R"({"path": "link"})")["path"], "target.txt");
  // exists() follows links while is_symlink() looks at the link itself. The second check is the
  // one that can still see the link once its target is gone.
  EXPECT_FALSE(fs::exists(path("target.txt")));
  EXPECT_TRUE(fs::is_symlink(path("link")));
}

TEST_F(FileManageTest, FileExists) {
  write("a.txt");
  fs::create_directory(path("dir"));
  fs::create_symlink("missing", path("dangling"));
  ::mkfifo(path("pipe").c_str(), 0600);
  // The type is a JSON value rather than a string, so that nullptr can stand for the JSON null a
  // missing path answers with.
  struct Case {
    const char* path;
    bool exists;
    nlohmann::json type;
  };
  // The last row names a file that exists, but a path with ".." in it is refused outright. Its
  // exists and type values are never compared.
  const Case cases[] = {{"a.txt", true, "file"},
                        {"dir", true, "directory"},
                        {"pipe", true, "other"},
                        {"nothing", false, nullptr},
                        {"dir/../a.txt", false, nullptr}};
  for (const auto& c : cases) {
    // Doubled braces are literal braces to fmt, so the first row becomes {"path": "a.txt"}.
    const auto answer = call("file_exists", fmt::format(R"({{"path": "{}"}})", c.path));
    if (std::string_view(c.path).find("..") != std::string_view::npos) {
      EXPECT_EQ(answer.error, "path is outside the workspace");
      continue;
    }
    // This has to be an ASSERT, because the lines below dereference the result, which a failed
    // call need not have.
    ASSERT_TRUE(answer.success) << c.path;
    EXPECT_EQ((*answer.result)["exists"], c.exists) << c.path;
    EXPECT_EQ((*answer.result)["type"], c.type) << c.path;
    EXPECT_EQ((*answer.result)["path"], c.path);
  }
  // Workspace containment refuses a link it cannot resolve, since it could lead anywhere.
  EXPECT_EQ(error("file_exists", R"({"path": "dangling"})"), "path is outside the workspace");
  // No id_rsa is created here, so the refusal rests on the name alone. The two tools word it
  // differently: file_exists names the rule, while read_file answers just as it does for a missing
  // file.
  EXPECT_EQ(error("file_exists", R"({"path": "id_rsa"})"),
            "Quorvantel blocks existence checks on protected files: credential file");
  EXPECT_EQ(error("read_file", R"({"path": "id_rsa"})"), "file not found or not readable");
}

TEST_F(FileManageTest, GetFileInfo) {
  const auto file = write("docs/readme.md", "# Title\n");
  // 0444 takes away every write bit, which is what the readonly field reports further down.
  fs::permissions(file, fs::perms(0444));
  // The flag is accepted as includeContent here and as include_content for big.txt below.
  const auto info = ok("get_file_info", R"({"path": "docs/readme.md", "includeContent": true})");
  EXPECT_EQ(info["name"], "readme.md");
  EXPECT_EQ(info["path"], "docs/readme.md");
  EXPECT_EQ(info["type"], "file");
  // The size is in bytes: seven characters of "# Title" and one newline make 8.
  EXPECT_EQ(info["size"], 8);
  EXPECT_EQ(info["readonly"], true);
  EXPECT_EQ(info["contentPreview"], "# Title\n");
  // The time is written with an explicit UTC offset, so callers need not assume a zone.
  EXPECT_TRUE(info["modified"].get<std::string>().ends_with("+00:00"));
  EXPECT_EQ(ok("get_file_info", R"({"path": "docs/readme.md"})")["contentPreview"], nullptr);
  // 3 MiB is over the 2 MiB tool limit, yet the call still succeeds. Only the preview is withheld,
  // and the true size of 3145728 is still reported.
  write("big.txt", std::string(3 * 1024 * 1024, 'a'));
  const auto big = ok("get_file_info", R"({"path": "big.txt", "include_content": true})");
  EXPECT_EQ(big["contentPreview"], nullptr);
  EXPECT_EQ(big["size"], 3 * 1024 * 1024);
  EXPECT_EQ(ok("get_file_info", R"({"path": "docs"})")["type"], "directory");
  ::mkfifo(path("pipe").c_str(), 0600);
  expect_errors({
      {"get_file_info", R"({"path": "."})", "file or directory not found"},
      {"get_file_info", R"({"path": "pipe"})", "path is not a regular file or directory"},
      {"get_file_info", R"({"path": "docs/token.txt"})", "file or directory not found"},
  });
}

TEST_F(FileManageTest, MoveFile) {
  write("a.txt", "a");
  write("b.txt", "b");
  // A lock file is protected as a source, and the table below shows that a manifest name is
  // protected as a destination even when no such file exists.
  write("yarn.lock", "lock");
  // The rows start from sources that exist, apart from the blank one, so each later message comes
  // from a rule about the pair of paths. "./a.txt" differs from "a.txt" as text but is still
  // recognised as the same file, so the comparison is not made on the raw strings. The b.txt row
  // also shows that overwrite is false when left out.
  expect_errors({
      {"move_file", R"({"sourcePath": " ", "destinationPath": "x"})", "sourcePath is required"},
      {"move_file", R"({"sourcePath": "a.txt"})", "destinationPath is required"},
      {"move_file", R"({"sourcePath": "a.txt", "destinationPath": "b.txt"})",
       "destination already exists and overwrite is false"},
      {"move_file", R"({"sourcePath": "a.txt", "destinationPath": "./a.txt"})",
       "source and destination are the same file"},
      {"move_file", R"({"sourcePath": "yarn.lock", "destinationPath": "old.lock"})",
       "move denied on desktop: project manifest / lock file"},
      {"move_file", R"({"sourcePath": "a.txt", "destinationPath": "package.json"})",
       "destination denied on desktop: project manifest / lock file"},
      {"move_file", R"({"sourcePath": "a.txt", "destinationPath": "n/a.txt",
                            "createDirectories": false})",
       "destination parent directory does not exist"},
      {"move_file", R"({"sourcePath": "a.txt", "destinationPath": ".env"})",
       "Quorvantel blocks write on protected files: environment file"},
  });
  // The short names source and destination work as well as the long ones, and the blanks around "
  // a.txt " are trimmed, as the echoed sourcePath shows.
  const auto moved = ok("move_file", R"({"source": " a.txt ", "destination": "b.txt",
                                         "overwrite": true})");
  EXPECT_EQ(moved,
            nlohmann::json({{"destinationPath", "b.txt"}, {"size", 1}, {"sourcePath", "a.txt"}}));
  // Checking both ends tells a move from a copy: the content has arrived and the old name is gone.
  EXPECT_EQ(file_contents(path("b.txt")), "a");
  EXPECT_FALSE(fs::exists(path("a.txt")));
  // createDirectories is left out here and both missing parents are made, so creating them is the
  // default.
  ok("move_file", R"({"sourcePath": "b.txt", "destinationPath": "deep/er/c.txt"})");
  EXPECT_EQ(file_contents(path("deep/er/c.txt")), "a");
}

// Two hard links are two names for one file. POSIX rename() does nothing for such a pair and still
// reports success, so without this refusal a move could claim to be done while the source name
// stayed in place.
TEST_F(FileManageTest, MoveOntoAHardLinkOfItselfIsRefused) {
  write("a.txt", "a");
  fs::create_hard_link(path("a.txt"), path("same.txt"));
  EXPECT_EQ(error("move_file", R"({"sourcePath": "a.txt", "destinationPath": "same.txt",
                                  "overwrite": true})"),
            "source and destination are the same file");
  EXPECT_EQ(file_contents(path("a.txt")), "a");
}

// A tmpfs mounted inside the workspace: rename fails with EXDEV and the move copies instead.
class CrossDeviceTest : public FileManageTest {
 protected:
  // The mount point has to exist before mount() is called.
  void SetUp() override {
    fs::create_directory(path("mnt"));
    if (::mount("qv-test", path("mnt").c_str(), "tmpfs", 0, "size=8m") != 0) {
      // A skip in SetUp prevents the test body from running, but TearDown is still called.
      GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    }
    // Set only after the mount has succeeded, so TearDown never tries to unmount a plain folder.
    m_mounted = true;
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree at once, even if something still holds a file
    // open on it.
    if (m_mounted) {
      ::umount2(path("mnt").c_str(), MNT_DETACH);
    }
  }

 private:
  // Stays false when the test was skipped, which leaves TearDown with nothing to undo.
  bool m_mounted = false;
};

TEST_F(CrossDeviceTest, MoveFallsBackToCopy) {
  const auto source = write("a.txt", "across");
  // A rename keeps the mode by itself, but a copy makes a new file. 0640 must therefore be carried
  // over explicitly, which is checked at the destination below.
  fs::permissions(source, fs::perms(0640));
  write("mnt/old.txt", "old");
  const auto moved = ok("move_file", R"({"sourcePath": "a.txt", "destinationPath": "mnt/old.txt",
                                         "overwrite": true})");
  EXPECT_EQ(moved["destinationPath"], "mnt/old.txt");
  EXPECT_EQ(moved["size"], 6);
  EXPECT_FALSE(fs::exists(path("a.txt")));
  EXPECT_EQ(file_contents(path("mnt/old.txt")), "across");
  EXPECT_EQ(static_cast<int>(fs::status(path("mnt/old.txt")).permissions()), 0640);
  // The way back crosses the same boundary from the other side, this time to a name that does not
  // exist yet.
  ok("move_file", R"({"sourcePath": "mnt/old.txt", "destinationPath": "back.txt"})");
  EXPECT_EQ(file_contents(path("back.txt")), "across");
  // No temporary is left beside the destination.
  EXPECT_TRUE(fs::is_empty(path("mnt")));
}

TEST_F(CrossDeviceTest, AFailedMoveLeavesBothFilesAsTheyWere) {
  // Both files must be written before the remount, since nothing can be created on the mount
  // afterwards.
  write("mnt/a.txt", "moving");
  write("old.txt", "old");
  // A read-only file system: the source is copied, then cannot be removed.
  ASSERT_EQ(::mount(nullptr, path("mnt").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  // The two rounds need different undoing. With overwrite the old destination must keep its
  // content, and without it the freshly copied new.txt must disappear again.
  for (const bool overwrite : {true, false}) {
    const std::string destination = overwrite ? "old.txt" : "new.txt";
    EXPECT_EQ(error("move_file", nlohmann::json({{"sourcePath", "mnt/a.txt"},
                                                 {"destinationPath", destination},
                                                 {"overwrite", overwrite}})
                                     .dump()),
              "move failed after copy fallback: Read-only file system (os error 30)");
  }
  EXPECT_EQ(file_contents(path("old.txt")), "old");
  EXPECT_EQ(file_contents(path("mnt/a.txt")), "moving");
  // The exact set of names shows that neither new.txt nor a temporary file was left in the
  // workspace root.
  EXPECT_EQ(qv::testing::entry_names(path("")), (std::set<std::string>{"mnt", "old.txt"}));
}

TEST_F(FileManageTest, CopyFile) {
  write("a.txt", "abc");
  write("b.txt", "b");
  // The alias leads back to a.txt. Copying onto it with overwrite could empty the source before it
  // was read, so the link has to be resolved before the two paths are compared.
  fs::create_symlink("a.txt", path("alias.txt"));
  // One byte over the limit, 2097152 + 1 = 2097153, is enough to be refused.
  write("big.bin", std::string(MAX_TOOL_FILE_BYTES + 1, 'x'));
  expect_errors({
      {"copy_file", R"({"sourcePath": "a.txt", "destinationPath": "a.txt"})",
       "source and destination are the same file"},
      {"copy_file", R"({"sourcePath": "a.txt", "destinationPath": "alias.txt",
                            "overwrite": true})",
       "source and destination are the same file"},
      {"copy_file", R"({"sourcePath": "a.txt", "destinationPath": "b.txt"})",
       "destination already exists and overwrite is false"},
      {"copy_file", R"({"sourcePath": "big.bin", "destinationPath": "c.bin"})",
       "source file is too large (2097153 bytes); max is 2097152 bytes"},
      {"copy_file", R"({"sourcePath": "a.txt", "destinationPath": "n/c.txt",
                            "createDirectories": false})",
       "destination parent directory does not exist"},
  });
  // The refused copies onto itself, one of them with overwrite set, must not have truncated the
  // source.
  EXPECT_EQ(file_contents(path("a.txt")), "abc");
  EXPECT_EQ(ok("copy_file", R"({"source": "a.txt", "destination": "b.txt", "overwrite": true})"),
            nlohmann::json({{"destinationPath", "b.txt"}, {"size", 3}, {"sourcePath", "a.txt"}}));
  EXPECT_EQ(file_contents(path("b.txt")), "abc");
  // As with a move, the missing parent folder is made unless createDirectories is false.
  ok("copy_file", R"({"sourcePath": "a.txt", "destinationPath": "sub/c.txt"})");
  EXPECT_EQ(file_contents(path("sub/c.txt")), "abc");
}

TEST_F(FileManageTest, CreateDirectory) {
  write("file.txt");
  // Without a recursive argument the whole chain a, a/b and a/b/c is created.
  EXPECT_EQ(ok("create_directory", R"({"path": "a/b/c"})"),
            nlohmann::json({{"alreadyExists", false},
                            {"created", true},
                            {"operation", "create_directory"},
                            {"path", "a/b/c"}}));
  EXPECT_TRUE(fs::is_directory(path("a/b/c")));
  // An existing folder is a success with nothing done, so repeating the call does no harm. The
  // path is echoed as it was given, trailing slash included.
  EXPECT_EQ(
      ok("create_directory", R"({"path": "a/b/"})"),
      nlohmann::json(
          {{"alreadyExists", true}, {"created", false}, {"operation", "noop"}, {"path", "a/b/"}}));
  // With recursive false only the last part may be made, so the missing x surfaces as the system's
  // own error 2. The "." row is the workspace root itself, which is not a valid target.
  expect_errors({
      {"create_directory", R"({"path": "x/y", "recursive": false})",
       "create_directory failed: No such file or directory (os error 2)"},
      {"create_directory", R"({"path": "file.txt"})", "target path is a file"},
      {"create_directory", R"({"path": "."})", "invalid path for create_directory"},
      {"create_directory", R"({"path": "/tmp/x"})", "path is outside the workspace"},
      {"create_directory", R"({"path": ".ssh"})",
       "Quorvantel blocks directory creation on protected files: credential "
       "configuration path"},
  });
}

TEST_F(FileManageTest, DeleteDirectory) {
  write("full/a.txt");
  write("full/sub/b.txt");
  fs::create_directory(path("empty"));
  write("node_modules/x/index.js");
  write(".git/HEAD");
  write("file.txt");
  // A second temporary folder stands in for data beyond the workspace that a recursive delete
  // could reach through a link.
  qv::testing::TempDir outside;
  outside.write("keep.txt", "keep");
  // The link sits two levels down, so it is met during the walk and not as the path argument.
  fs::create_symlink(outside.path(), path("full/sub/outside-link"));
  // This link resolves to the workspace root, so deleting "self" recursively would take the whole
  // workspace with it.
  fs::create_symlink(".", path("self"));
  // The .git row is refused without recursive being set and gets the protection message instead of
  // "Directory not empty", so the name is checked before any removal is tried.
  expect_errors({
      {"delete_directory", R"({"path": "full"})",
       "delete_directory failed: Directory not empty (os error 39)"},
      {"delete_directory", R"({"path": "node_modules", "recursive": true})",
       "delete denied on desktop: protected workspace directory"},
      {"delete_directory", R"({"path": ".git"})",
       "delete denied on desktop: protected workspace directory"},
      {"delete_directory", R"({"path": "self", "recursive": true})",
       "delete denied on desktop: protected workspace directory"},
      {"delete_directory", R"({"path": "file.txt"})", "path is not a directory"},
      {"delete_directory", R"({"path": "gone"})", "directory not found"},
  });
  // An empty folder needs no recursive flag.
  EXPECT_EQ(ok("delete_directory", R"({"path": "empty"})"),
            nlohmann::json({{"deleted", true}, {"path", "empty"}}));
  ok("delete_directory", R"({"path": "full", "recursive": true})");
  EXPECT_FALSE(fs::exists(path("full")));
  // The walk removed the link, never what it pointed to.
  EXPECT_EQ(file_contents(outside / "keep.txt"), "keep");
}

}  // namespace
}  // namespace qv::tools
