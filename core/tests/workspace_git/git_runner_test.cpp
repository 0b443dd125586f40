/*
 * Checks how refs and workspace paths are vetted, and how git is run as a child process: the
 * arguments and environment it receives and the text a failure yields. The ref cases call the
 * validator directly; the rest use the fixture's repository and go through
 * workspace_create_checkpoint, so errors are seen as a command's caller gets them. The runner
 * tests steer git through the PATH, with a ShimGit script or a folder that does not exist. PATH
 * and environment belong to the whole process, so these tests undo their own changes.
 */
#include <cstdlib>
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "workspace_git/git_fixture.h"
#include "workspace_git/repository.h"

namespace qv::workspace_git_testing {
namespace {

using ::testing::HasSubstr;
using workspace_git::resolve_workspace_root;
using workspace_git::validate_git_ref;

TEST(ValidateGitRef, AnswersTheTrimmedRefOrRefusesWithTheLabel) {
  struct Case {
    std::string value;
    std::string expected;  // the ref, or "!" followed by the refusal
  };
  // The NUL case gives its length, 13 (4 for main, 1 for the NUL, 8 for --orphan); built from the
  // bare literal, the string would end at main and be accepted.
  const Case cases[] = {
      {"  main  ", "main"},
      {"main\n", "main"},
      {"agent/wu_7", "agent/wu_7"},
      {"HEAD~2", "HEAD~2"},
      {"v1.2", "v1.2"},
      {"", "!branchName is required"},
      {" \t\n", "!branchName is required"},
      {"a\nb", "!branchName is not a safe git ref"},
      {"a\rb", "!branchName is not a safe git ref"},
      {"main..other", "!branchName is not a safe git ref"},
      {"a...b", "!branchName is not a safe git ref"},
      {"-x", "!branchName is not a safe git ref"},
      {" --force", "!branchName is not a safe git ref"},
      {"agent/", "!branchName is not a safe git ref"},
      {std::string("main\0--orphan", 13), "!branchName is not a safe git ref"},
  };
  for (const Case& c : cases) {
    auto ref = validate_git_ref(c.value, "branchName");
    // The "!" keeps the two outcomes apart in one string, so a ref can't pass for a refusal with
    // the same text.
    EXPECT_EQ(ref ? ref.value() : "!" + ref.error(), c.expected) << c.value;
  }
}

class WorkspaceRoot : public WorkUnitTest {};

TEST_F(WorkspaceRoot, ASubfolderIsKeptAsGivenAndFailuresAreExplained) {
  fs::create_directories(app / "src" / "lib");
  fs::create_symlink(app / "src", parent / "link-to-src");
  EXPECT_EQ(resolve_workspace_root((app / "src" / "lib").string()).value(), app / "src" / "lib");
  // The link is replaced by its target, but the answer stays at src and does not climb to the
  // repository's top folder, app.
  EXPECT_EQ(resolve_workspace_root((parent / "link-to-src").string()).value(), app / "src");

  fs::create_directories(parent / "plain");
  struct Case {
    std::string path;
    std::string error;
  };
  // The last path counts 10 characters after the app folder: the NUL and the nine of "/../plain".
  // Cut at the NUL it would name app itself, a valid workspace.
  const Case cases[] = {
      {(parent / "missing").string(),
       "Workspace path is not accessible: No such file or directory (os error 2)"},
      {"", "Workspace path is not accessible: Invalid argument (os error 22)"},
      {(parent / "plain").string(),
       "fatal: not a git repository (or any of the parent directories): .git"},
      {app.string() + std::string("\0/../plain", 10), "Workspace path must not contain a NUL byte"},
  };
  for (const Case& c : cases) {
    auto root = resolve_workspace_root(c.path);
    // An accepted path has no error to read, so the test stops here.
    ASSERT_FALSE(root.ok()) << c.path;
    EXPECT_EQ(root.error(), c.error) << c.path;
    // The same texts reach the page through a work-unit command.
    EXPECT_EQ(rejected("workspace_create_checkpoint",
                       {{"workspace", c.path}, {"args", nlohmann::json::object()}}),
              c.error);
  }
}

class GitRunner : public WorkUnitTest {};

TEST_F(GitRunner, AStepThatFailsSilentlyNamesItsLabelAndExitStatus) {
  // Only `rev-parse HEAD` is replaced: the workspace check before it runs the real git.
  struct Case {
    const char* ending;
    const char* error;
  };
  const Case cases[] = {
      {"exit 1", "git rev-parse HEAD exited with status Some(1)"},
      {"kill -KILL $$", "git rev-parse HEAD exited with status None"},
      {"echo 'only on stdout'; exit 3", "only on stdout"},
      {"echo out; echo '  on stderr  ' >&2; exit 3", "on stderr"},
  };
  for (const Case& c : cases) {
    // The runner calls git as `-C <dir> rev-parse HEAD`, which makes $3 the subcommand and $4 its
    // argument. Each round's shim restores the PATH before the next one is built.
    ShimGit shim(std::string(R"(if [ "$3" = rev-parse ] && [ "$4" = HEAD ]; then )") + c.ending +
                 R"(; fi; exec "$REAL_GIT" "$@")");
    EXPECT_EQ(rejected("workspace_create_checkpoint", on_app({})), c.error);
  }
}

TEST_F(GitRunner, GitThatCannotStartIsReportedWithTheSystemsText) {
  // Copied, because the pointer from getenv may not survive the setenv that follows.
  const std::string old_path = std::getenv("PATH");
  ::setenv("PATH", (parent / "no-git-here").c_str(), 1);
  const std::string error = rejected("workspace_create_checkpoint", on_app({}));
  ::setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(error, "git rev-parse failed to start: No such file or directory (os error 2)");
}

TEST_F(GitRunner, GitGetsNoTokenOrAskpassAndNeverPrompts) {
  const std::map<std::string, std::string> secrets = {{"GITHUB_TOKEN", "ghp_secret"},
                                                      {"GH_TOKEN", "gho_secret"},
                                                      {"GIT_ASKPASS", "/usr/bin/askpass"},
                                                      {"SSH_ASKPASS", "/usr/bin/ssh-askpass"}};
  for (const auto& [name, value] : secrets) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ::setenv("GIT_TERMINAL_PROMPT", "1", 1);
  ::setenv("QV_KEPT", "inherited", 1);
  // The braces send both the arguments and the environment of each git call to $LOG.
  ShimGit shim(R"({ echo "ARGS $*"; env; } >> "$LOG"; exec "$REAL_GIT" "$@")");
  answer("workspace_create_checkpoint", on_app({}));
  for (const auto& [name, value] : secrets) {
    ::unsetenv(name.c_str());
  }
  ::unsetenv("GIT_TERMINAL_PROMPT");
  ::unsetenv("QV_KEPT");

  // Read while the shim lives, since the log is in its temporary folder.
  const std::string seen = qv::testing::file_contents(shim.log());
  EXPECT_THAT(seen, HasSubstr("ARGS -C " + app.string() + " rev-parse HEAD\n"));
  // The newlines on both sides make this match a whole line of env's output, not the tail of a
  // longer name or value.
  EXPECT_THAT(seen, HasSubstr("\nGIT_TERMINAL_PROMPT=0\n"));
  EXPECT_THAT(seen, ::testing::Not(HasSubstr("GIT_TERMINAL_PROMPT=1")));
  EXPECT_THAT(seen, HasSubstr("\nQV_KEPT=inherited\n"));
  for (const auto& [name, value] : secrets) {
    // Name and value are looked for separately, so a secret handed on under another name is caught
    // too.
    EXPECT_THAT(seen, ::testing::Not(HasSubstr(name + "="))) << name;
    EXPECT_THAT(seen, ::testing::Not(HasSubstr(value))) << name;
  }
}

}  // namespace
}  // namespace qv::workspace_git_testing
