/*
 * Exercises the editor's read and write commands on a temporary workspace: which paths they
 * accept, how a save replaces a file, and which sizes, encodings and arguments they refuse. The
 * read() and write() helpers fill in the workspace root and return the answer as text, either JSON
 * or a message starting with "rejected: ". A successful read is therefore a quoted, escaped
 * string, and a successful save is "null".
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "workspace/workspace_fixture.h"

namespace qv::workspace_testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class EditorFiles : public WorkspaceCommandTest {
 protected:
  std::string read(const std::string& path) {
    return call("workspace_read_file", {{"workspace", root()}, {"path", path}});
  }
  std::string write(const std::string& path, const std::string& content) {
    return call("workspace_write_file",
                {{"workspace", root()}, {"path", path}, {"content", content}});
  }
};

constexpr const char* kOutside = "rejected: path is outside the workspace";
constexpr const char* kNotFound = "rejected: path does not exist or is not readable";

// The same awkward paths go through both commands, with separate texts for protected files.
// Writing is for files that already exist: new.txt is refused as not found instead of being
// created.
TEST_F(EditorFiles, PathsAreConfinedToTheWorkspaceAndProtectedFilesRefused) {
  workspace.write("src/main.ts", "let a = 1;\n");
  workspace.write(".env", "KEY=1");
  workspace.write("certs/a.pem", "-----");
  qv::testing::TempDir elsewhere;
  elsewhere.write("outside.txt", "far away");
  fs::create_symlink(elsewhere / "outside.txt", workspace / "link-out");
  // The empty path and "." both stand for the workspace itself and count as not found, while a
  // real subfolder such as src is told apart as not a regular file. Extra "./" and "//" parts do
  // no harm.
  const std::pair<std::string, std::string> reads[] = {
      {"", kNotFound},
      {".", kNotFound},
      {"missing.txt", kNotFound},
      {"../x", kOutside},
      {"/etc/passwd", kOutside},
      {"link-out", kOutside},
      {".env", "rejected: Quorvantel blocks local access to protected files."},
      {"certs/a.pem", "rejected: Quorvantel blocks local access to protected files."},
      {"src", "rejected: Path is not a regular file."},
      {"./src//main.ts", R"("let a = 1;\n")"},
  };
  for (const auto& [path, expected] : reads) {
    EXPECT_EQ(read(path), expected) << path;
  }
  const std::pair<std::string, std::string> writes[] = {
      {"", kNotFound},
      {".", kNotFound},
      {"new.txt", kNotFound},
      {"../x", kOutside},
      {"/etc/passwd", kOutside},
      {"link-out", kOutside},
      {".env", "rejected: Quorvantel blocks local writes to protected files."},
      {"certs/a.pem", "rejected: Quorvantel blocks local writes to protected files."},
      {"src", "rejected: Path is not a regular file."},
  };
  for (const auto& [path, expected] : writes) {
    EXPECT_EQ(write(path, "changed"), expected) << path;
  }
  // Refused writes must leave their targets alone, including the file outside that link-out leads
  // to.
  EXPECT_EQ(qv::testing::file_contents(workspace / ".env"), "KEY=1");
  EXPECT_EQ(qv::testing::file_contents(elsewhere / "outside.txt"), "far away");
  EXPECT_FALSE(fs::exists(workspace / "new.txt"));
}

// Nothing about app.ts is sensitive by itself. The refusal comes from token-service, the name of
// the workspace folder, so the rule looks at more than the path relative to the root.
TEST_F(EditorFiles, AWorkspaceBelowASensitiveFolderHasEveryFileProtected) {
  qv::testing::TempDir parent;
  parent.write("token-service/app.ts", "x");
  const auto answer =
      call("workspace_read_file",
           {{"workspace", (parent / "token-service").string()}, {"path", "app.ts"}});
  EXPECT_EQ(answer, "rejected: Quorvantel blocks local access to protected files.");
  // A root that does not exist fails with the system's error text, not with one of the path
  // refusals.
  EXPECT_EQ(call("workspace_read_file", {{"workspace", "/no/such/root"}, {"path", "a"}}),
            "rejected: IO error: No such file or directory (os error 2)");
}

TEST_F(EditorFiles, SavesUpToTwoMebibytesAsAWholeNewFile) {
  const auto file = workspace.write("notes.md", "old");
  // Mode 0640 and the second name are set before the save, so that the checks below can tell what
  // carried over to the new file and what stayed with the old one.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_hard_link(file, workspace / "alias.md");
  fs::create_symlink("notes.md", workspace / "link.md");
  // Exactly 2 * 1024 * 1024 bytes is still accepted; the extra "b" further down is the first byte
  // too many.
  const std::string limit(2'097'152, 'a');
  EXPECT_EQ(write("notes.md", limit), "null");
  // The name got a new file: a reader holding the old one (here a second name) never sees
  // a half-written text.
  EXPECT_EQ(qv::testing::file_contents(workspace / "alias.md"), "old");
  EXPECT_EQ(qv::testing::file_contents(file), limit);
  // The new file must take over the permissions of the one it replaces.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string over = limit + "b";
  const auto too_large = "rejected: File is too large to save from the editor (2097152 bytes max).";
  EXPECT_EQ(write("notes.md", over), too_large);
  EXPECT_EQ(write("../not/even/valid", over), too_large);  // the size is judged first
  EXPECT_EQ(qv::testing::file_contents(file), limit);
  // A link inside the workspace is saved through to its target and stays a link.
  EXPECT_EQ(write("link.md", "é and \"quotes\"\n"), "null");
  EXPECT_TRUE(fs::is_symlink(workspace / "link.md"));
  EXPECT_EQ(read("notes.md"), R"("é and \"quotes\"\n")");
  // The full listing shows that the save left no helper file beside the three names.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(workspace.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alias.md", "link.md", "notes.md"}));
}

// Reading has no counterpart to the 2 MiB limit on saving: 50 MiB come back whole.
TEST_F(EditorFiles, ReadsLargeFilesWholeAndRefusesInvalidUtf8) {
  const std::string big(50 * 1024 * 1024, 'z');
  workspace.write("big.txt", big);
  const auto answer = read("big.txt");
  // The 2 stands for the quotes around the JSON string; no "z" needs escaping. A wrong length ends
  // the test before two texts of 50 MiB are compared.
  ASSERT_EQ(answer.size(), big.size() + 2);
  EXPECT_EQ(answer, "\"" + big + "\"");
  // In UTF-8 the byte E9 announces two more bytes, and here the text ends after it.
  workspace.write("latin1.txt", "caf\xE9");
  EXPECT_EQ(read("latin1.txt"), "rejected: stream did not contain valid UTF-8");
  workspace.write("empty.txt", "");
  EXPECT_EQ(read("empty.txt"), R"("")");
}

// A missing key and a value of the wrong type are refused while the arguments are read, so it does
// not matter that no file "a" exists. Both texts name the argument and the command.
TEST_F(EditorFiles, ArgumentsAreReadByKey) {
  EXPECT_EQ(call("workspace_read_file", {{"workspace", root()}}),
            "rejected: invalid args `path` for command `workspace_read_file`: command "
            "workspace_read_file missing required key path");
  EXPECT_EQ(call("workspace_write_file", {{"workspace", root()}, {"path", "a"}, {"content", 5}}),
            "rejected: invalid args `content` for command `workspace_write_file`: invalid type: "
            "integer `5`, expected a string");
}

}  // namespace
}  // namespace qv::workspace_testing
