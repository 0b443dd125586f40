/*
 * Runs the git tools against real repositories in a temporary workspace and checks their JSON
 * answers and error texts. The git helper prepares a scene and reads back the result on its own,
 * so a tool's claim can be compared with what git itself says. Remotes are bare repositories on
 * the local disk, so no network is needed. The process environment is set once for the suite,
 * before any test, and the helper passes it on to each git it starts.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process.h"
#include "tools/git_runner.h"
#include "tools/tool_fixture.h"

namespace qv::tools {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// git as a person would run it to set a scene up; the tools under test run git themselves.
std::string git(const fs::path& dir, std::vector<std::string> args) {
  // A failed setup command is recorded as a test failure but does not stop the test; the caller
  // then gets an empty string.
  ProcessOptions options;
  options.program = "git";
  options.args = std::move(args);
  // Hands on the variables set in SetUpTestSuite; without them git would read the settings of the
  // machine.
  options.environment = inherited_environment();
  options.working_dir = dir.string();
  auto output = run_to_completion(options);
  EXPECT_TRUE(output.ok() && output.value().status.success())
      << (output.ok() ? output.value().stderr_text : output.error().message());
  return output.ok() ? output.value().stdout_text : "";
}

class GitToolsTest : public testing::ToolTest {
 protected:
  // Static and run once for the suite, since environment variables belong to the whole process and
  // not to one test.
  static void SetUpTestSuite() {
    // Reproducible commits, and none of the machine's own git settings.
    ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    // Git refuses to commit when it has no identity, and the global configuration that would
    // normally supply one is switched off above.
    for (const char* name : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) {
      ::setenv(name, "Test", 1);
    }
    for (const char* name : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) {
      ::setenv(name, "test@example.invalid", 1);
    }
  }

  // Git reports the repository root with links resolved, so the expected path must be resolved too
  // or the comparison could fail where the temporary folder is reached through a link.
  fs::path root() const { return fs::canonical(path("")); }

  // The branch is named explicitly so the tests do not depend on git's default, and one commit is
  // made so that HEAD has something to point to.
  void init_repository() {
    git(root(), {"init", "-q", "-b", "main"});
    write("README.md", "hello\n");
    git(root(), {"add", "README.md"});
    git(root(), {"commit", "-q", "-m", "first"});
  }
};

// The complete answer outside a repository. Fields without a value are null instead of being left
// out, and the message is present only in this case.
const json kOutside = {{"ahead", nullptr},
                       {"behind", nullptr},
                       {"branch", nullptr},
                       {"isGitRepository", false},
                       {"message", std::string(NOT_A_GIT_REPOSITORY)},
                       {"repositoryRoot", nullptr},
                       {"status", ""},
                       {"upstream", nullptr}};

TEST_F(GitToolsTest, StatusOutsideARepositoryIsAnAnswerNotAFailure) {
  EXPECT_EQ(ok("git_status", "{}"), kOutside);
  // The other tools do fail here. In the last row cwd and workingDir turn out to be two names for
  // one field, so giving both is an argument error, reported ahead of the missing repository.
  expect_errors({
      {"git_diff", "{}", NOT_A_GIT_REPOSITORY.data()},
      {"git_add", "{}", NOT_A_GIT_REPOSITORY.data()},
      {"git_commit", R"({"message":"m"})", NOT_A_GIT_REPOSITORY.data()},
      {"git_status", R"({"cwd":"a","workingDir":"b"})",
       "invalid args for git_status: duplicate field `cwd`"},
  });
}

TEST_F(GitToolsTest, StatusInsideARepositoryWithoutUpstreamAndDetached) {
  init_repository();
  write("new.txt", "x");
  write("sub/keep.txt", "x");
  json status = ok("git_status", R"({"cwd":"."})");
  // Git lists an untracked folder as a single entry, so sub/keep.txt shows up only as "sub/".
  EXPECT_EQ(status, (json{{"ahead", nullptr},
                          {"behind", nullptr},
                          {"branch", "main"},
                          {"isGitRepository", true},
                          {"repositoryRoot", root().string()},
                          {"status", "?? new.txt\n?? sub/\n"},
                          {"upstream", nullptr}}));
  // Starting from a subfolder still gives the root of the repository and not the folder itself.
  EXPECT_EQ(ok("git_status", R"({"workingDir":"sub"})")["repositoryRoot"], root().string());

  // With no branch checked out, the branch field reads "HEAD" and is not null.
  git(root(), {"checkout", "-q", "--detach", "HEAD"});
  EXPECT_EQ(ok("git_status", "{}")["branch"], "HEAD");
}

TEST_F(GitToolsTest, AheadAndBehindAgainstALocalBareRemote) {
  init_repository();
  qv::testing::TempDir elsewhere;
  const fs::path bare = elsewhere / "remote.git";
  git(elsewhere.path(), {"init", "-q", "--bare", "-b", "main", bare.string()});
  git(root(), {"remote", "add", "origin", bare.string()});
  // A remote alone is not enough here, because tracking has to be set up for a named branch.
  EXPECT_EQ(error("git_push", R"({"remote":"origin","setUpstream":true})"),
            "git_push setUpstream requires remote and branch");
  json pushed = ok("git_push", R"({"remote":"origin","branch":"main","setUpstream":true})");
  // Git writes its progress for a push to stderr even when it succeeds, so both streams are part
  // of the answer.
  EXPECT_TRUE(pushed.contains("stderr") && pushed.contains("stdout"));
  json status = ok("git_status", "{}");
  EXPECT_EQ(status["upstream"], "origin/main");
  EXPECT_EQ(status["ahead"], 0);
  EXPECT_EQ(status["behind"], 0);

  // Someone else pushes; we commit locally too.
  const fs::path other = elsewhere / "other";
  git(elsewhere.path(), {"clone", "-q", bare.string(), other.string()});
  std::ofstream(other / "theirs.txt") << "theirs\n";
  git(other, {"add", "theirs.txt"});
  git(other, {"commit", "-q", "-m", "theirs"});
  git(other, {"push", "-q", "origin", "main"});
  write("ours.txt", "ours\n");
  ok("git_commit", R"({"message":"ours","files":["ours.txt"]})");
  // Ahead and behind are counted against the local copy of origin/main. Without this fetch the
  // other clone's commit would not be seen and behind would still be 0.
  git(root(), {"fetch", "-q", "origin"});
  status = ok("git_status", "{}");
  EXPECT_EQ(status["ahead"], 1);
  EXPECT_EQ(status["behind"], 1);

  // The rebase puts our single commit on top of theirs, so ahead stays 1. A merge would have added
  // a commit of its own and made it 2.
  ok("git_pull", R"({"remote":"origin","branch":"main","rebase":true})");
  status = ok("git_status", "{}");
  EXPECT_EQ(status["ahead"], 1);
  EXPECT_EQ(status["behind"], 0);
  EXPECT_TRUE(fs::exists(path("theirs.txt")));
}

TEST_F(GitToolsTest, CommitTakesPathsRelativeToTheFolderOrTheWorkspaceRoot) {
  init_repository();
  write("sub/a.txt", "a");
  write("sub/b.txt", "b");
  write("other/c.txt", "c");
  // With sub as the folder, "b.txt" exists only there, while "sub/a.txt" and "other/c.txt" exist
  // only when taken from the workspace root. One call may mix both forms. The blanks around the
  // message are trimmed.
  json commit =
      ok("git_commit",
         R"({"message":"  add files  ","cwd":"sub","files":["sub/a.txt","b.txt","other/c.txt"]})");
  const std::string hash = commit["commitHash"];
  // A full SHA-1 name has 40 hex digits, so this also rules out a shortened hash.
  EXPECT_EQ(hash.size(), 40u);
  EXPECT_EQ(hash + "\n", git(root(), {"rev-parse", "HEAD"}));
  EXPECT_NE(commit["summary"].get<std::string>().find("add files"), std::string::npos);
  EXPECT_EQ(git(root(), {"show", "--name-only", "--format=%s", "HEAD"}),
            "add files\n\nother/c.txt\nsub/a.txt\nsub/b.txt\n");

  // The path is rewritten relative to the folder git runs in, since git would otherwise look for
  // sub/other/c.txt.
  auto relative = validate_git_path(workspace_text(), root() / "sub", "other/c.txt");
  EXPECT_EQ(relative.value(), "../other/c.txt");

  // Removing a tracked file does two jobs. Its path no longer resolves, which the tool reports as
  // being outside the workspace, and it leaves an unstaged change, which makes git say "no changes
  // added to commit" further down.
  fs::remove(path("sub/a.txt"));
  expect_errors({
      {"git_commit", R"({"message":"   "})", "commit message is empty"},
      {"git_commit", R"({"message":"m","files":["sub/a.txt"]})",
       "git path is outside the workspace"},
      {"git_commit", R"({"message":"m","files":["../escape"]})",
       "git path is outside the workspace"},
      {"git_commit", R"({"message":"m","files":["  "]})", "git path must not be empty"},
      {"git_commit", R"({"message":"m","cwd":"sub/b.txt"})", "workingDir is not a directory"},
      {"git_commit", R"({"message":"m","cwd":"nope"})", "workingDir not found"},
      {"git_commit", R"({"message":"m","cwd":"../.."})", "workingDir is outside the workspace"},
  });
  // Nothing staged: git's own words.
  EXPECT_NE(error("git_commit", R"({"message":"m"})").find("no changes added to commit"),
            std::string::npos);
  // allowEmpty lets the commit through although nothing is staged; the deletion stays out of it.
  const std::string summary =
      ok("git_commit", R"({"message":"empty","allowEmpty":true})")["summary"];
  EXPECT_NE(summary.find("empty"), std::string::npos);
}

TEST_F(GitToolsTest, DiffAndAddChooseTheirPaths) {
  init_repository();
  // README.md is changed but not staged, while b.txt is staged and not changed since, so each file
  // can appear in only one of the two diffs.
  write("README.md", "changed\n");
  write("b.txt", "b\n");
  git(root(), {"add", "b.txt"});
  const std::string whole = ok("git_diff", "{}")["diff"];
  EXPECT_NE(whole.find("+changed"), std::string::npos);
  const std::string staged = ok("git_diff", R"({"staged":true})")["diff"];
  EXPECT_NE(staged.find("+b"), std::string::npos);
  EXPECT_EQ(staged.find("+changed"), std::string::npos);
  // When both are given, path wins over file. b.txt has no unstaged change, so the diff is empty;
  // README.md would have produced one.
  EXPECT_EQ(ok("git_diff", R"({"path":"b.txt","file":"README.md"})")["diff"], "");
  // A blank path means no filter at all. It does not fall back to file, which would have given an
  // empty diff for b.txt.
  EXPECT_EQ(ok("git_diff", R"({"path":"  ","file":"b.txt"})")["diff"], whole);
  git(root(), {"commit", "-q", "-am", "both"});
  EXPECT_EQ(ok("git_diff", "{}")["diff"], "");

  write("c.txt", "c");
  write("d.txt", "d");
  // The entries of files come first and path is added after them, with blank names dropped on the
  // way.
  EXPECT_EQ(ok("git_add", R"({"files":[" ","c.txt"],"path":"d.txt"})")["files"],
            (json{"c.txt", "d.txt"}));
  write("e.txt", "e");
  // With all set the listed names are not even looked up, so "missing" causes no error, and the
  // answer names no files.
  EXPECT_EQ(ok("git_add", R"({"all":true,"files":["missing"]})")["files"], json::array());
  EXPECT_EQ(git(root(), {"status", "--porcelain"}), "A  c.txt\nA  d.txt\nA  e.txt\n");
  expect_errors({
      {"git_add", R"({"files":["  "]})", "git_add requires a path, file, files, or all=true"},
      {"git_add", R"({"file":"gone.txt"})", "git path is outside the workspace"},
      {"git_diff", R"({"path":"/etc/passwd"})", "git path is outside the workspace"},
  });
}

TEST_F(GitToolsTest, PullAndPushCheckRemoteAndBranchBeforeGitRuns) {
  init_repository();
  // This repository has no remote, so these messages can only come from the argument checks. A
  // value that starts with a dash would be taken by git as an option instead of a name.
  expect_errors({
      {"git_pull", R"({"remote":"--upload-pack=touch x"})", "git remote is invalid"},
      {"git_pull", R"({"branch":"main"})", "git_pull branch requires remote"},
      {"git_push", R"({"branch":"main"})", "git_push branch requires remote"},
      {"git_push", R"({"remote":"origin","branch":"-f"})", "git branch is invalid"},
  });
  // Passed through as an option, the first row's value would have made git run touch and create x.
  EXPECT_FALSE(fs::exists(path("x")));
  // git's own words when it fails.
  EXPECT_NE(error("git_pull", R"({"remote":"nowhere"})").find("nowhere"), std::string::npos);
}

TEST_F(GitToolsTest, RunGitReportsFailuresInItsOwnWords) {
  init_repository();
  // Git exits with 1 and prints nothing for an unknown key, so the error falls back to the exit
  // status.
  auto silent = run_git(root(), {"config", "--get", "no.such.key"});
  EXPECT_EQ(silent.error(), "git exited with status Some(1)");
  // When git does write to stderr, that text becomes the error, without its final newline.
  auto loud = run_git(root(), {"rev-parse", "--verify", "no-such-ref"});
  EXPECT_EQ(loud.error(), "fatal: Needed a single revision");
}

}  // namespace
}  // namespace qv::tools
