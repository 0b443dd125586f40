/*
 * Drives workspace_create_worktree and workspace_remove_worktree against real repositories and
 * checks their answers, the folders on disk and git's own records. Create either derives a folder
 * beside the workspace or takes a given path, which must lie inside the worktrees folder;
 * repeating it for the same branch gives back the existing worktree. The refusal tests also look
 * for side effects, such as a leftover branch or a touched file.
 */
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "workspace_git/git_fixture.h"

namespace qv::workspace_git_testing {
namespace {

using nlohmann::json;
using qv::testing::entry_names;
using qv::testing::file_contents;
using ::testing::HasSubstr;

class Worktrees : public WorkUnitTest {
 protected:
  // For calls that must succeed; a refusal is tested through rejected() instead.
  json create(const json& args) { return answer("workspace_create_worktree", on_app(args)); }

  /// git's record of the worktrees: "<path> <branch>" per line.
  std::string worktree_list() {
    // In the porcelain format a "worktree <path>" line precedes its "branch <ref>" line. The
    // newline is added only with the branch, so a worktree with a detached HEAD would run into the
    // next entry.
    std::string listed;
    for (const std::string& line : split_lines(git(app, {"worktree", "list", "--porcelain"}))) {
      if (line.starts_with("worktree ")) {
        listed += line.substr(9);
      } else if (line.starts_with("branch ")) {
        listed += " " + line.substr(7) + "\n";
      }
    }
    return listed;
  }

  static std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Text after the last newline is dropped, and empty lines are kept as empty strings.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
};

TEST_F(Worktrees, TheDefaultFolderIsASiblingNamedAfterTheWorkspaceAndBranch) {
  const fs::path expected = worktrees / "app-agent-wu-7";
  // The blanks around the branch name are trimmed, and a missing baseRef becomes HEAD. In the
  // folder name both "/" and "_" turn into hyphens.
  EXPECT_EQ(create({{"branchName", " agent/wu_7 "}}),
            json({{"path", expected.string()}, {"branchName", "agent/wu_7"}, {"baseRef", "HEAD"}}));
  EXPECT_EQ(file_contents(expected / "README.md"), "hello\n");
  EXPECT_EQ(worktree_list(),
            app.string() + " refs/heads/main\n" + expected.string() + " refs/heads/agent/wu_7\n");
  // The answer's key order is the record's.
  EXPECT_EQ(
      call("workspace_create_worktree", on_app({{"branchName", "agent/wu_7"}})),
      R"({"path":")" + expected.string() + R"(","branchName":"agent/wu_7","baseRef":"HEAD"})");

  // One hyphen per character outside ASCII letters and digits, while git gets the name itself.
  EXPECT_EQ(create({{"branchName", "f\xC3\xBCr/\xE2\x82\xAC.x"}, {"baseRef", "main"}})["path"],
            (worktrees / "app-f-r---x").string());
  // The folder above shows the count is per character, not per byte: "ü" takes two bytes and "€"
  // three, yet each gives one hyphen, so "für/€.x" becomes "f-r---x".
  EXPECT_THAT(worktree_list(), HasSubstr(" refs/heads/f\xC3\xBCr/\xE2\x82\xAC.x\n"));
}

TEST_F(Worktrees, ARecreateAnswersAlikeWithoutResettingTheUnitsWork) {
  const json args = {{"branchName", "agent/wu_7"}};
  const json first = create(args);
  const fs::path folder = first["path"].get<std::string>();
  std::ofstream(folder / "work.txt") << "unit's work\n";
  // This commit moves the unit's branch ahead of the workspace's HEAD; without it, a reset to HEAD
  // would go unnoticed.
  const std::string unit_commit = commit(folder, "work");
  std::ofstream(folder / "draft.txt") << "not committed\n";

  // `worktree add -B` would have reset the branch to HEAD and refused the full folder.
  EXPECT_EQ(create(args), first);
  EXPECT_EQ(git_line(app, {"rev-parse", "agent/wu_7"}), unit_commit);
  // The draft was written after the commit, so it exists only in the folder and would be lost if
  // the worktree were made anew.
  EXPECT_EQ(file_contents(folder / "draft.txt"), "not committed\n");
}

TEST_F(Worktrees, AnExistingFolderOfAnotherBranchOrNoWorktreeIsRefusedUntouched) {
  const fs::path shared = create({{"branchName", "agent/wu_7"}})["path"].get<std::string>();
  std::ofstream(shared / "work.txt") << "unit 7's work\n";
  fs::create_directories(worktrees / "app-stray");
  std::ofstream(worktrees / "app-stray" / "notes.txt") << "mine\n";
  const fs::path other_repo = parent / "other";
  fs::create_directories(other_repo);
  init_repository(other_repo);
  // Put inside this workspace's worktrees folder on purpose: the path rule and the branch name
  // both hold, which leaves the repository as the only difference.
  git(other_repo, {"worktree", "add", "-q", "-b", "x", (worktrees / "other-x").string()});

  struct Case {
    json args;
    fs::path folder;
    std::string branch;
  };
  const Case cases[] = {
      // "agent_wu/7" names the same folder as "agent/wu_7".
      {{{"branchName", "agent_wu/7"}}, shared, "agent_wu/7"},
      {{{"branchName", "stray"}, {"path", (worktrees / "app-stray").string()}},
       worktrees / "app-stray",
       "stray"},
      // A worktree on the right branch, but of another repository.
      {{{"branchName", "x"}, {"path", (worktrees / "other-x").string()}},
       worktrees / "other-x",
       "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rejected("workspace_create_worktree", on_app(c.args)),
              "Worktree folder already exists and is not a worktree of this repository on branch " +
                  c.branch + ": " + c.folder.string());
  }
  EXPECT_EQ(file_contents(shared / "work.txt"), "unit 7's work\n");
  EXPECT_EQ(entry_names(worktrees / "app-stray"), std::set<std::string>{"notes.txt"});
  // An empty list shows that no branch was made before the refusal. Branch x exists in the other
  // repository only.
  EXPECT_EQ(git(app, {"branch", "--list", "agent_wu/7", "stray", "x"}), "");
}

TEST_F(Worktrees, PathsOutsideTheWorktreesFolderAreRefusedBeforeAnythingIsMade) {
  fs::create_directories(parent / "elsewhere");
  // The worktrees folder does not exist yet, so the comparison after the loop also proves that a
  // refused call does not create it.
  const std::set<std::string> before = entry_names(parent);
  const std::string inside = "must be inside " + worktrees.string() + ": ";
  struct Case {
    std::string path;
    std::string error;
  };
  // The worktrees folder itself is refused, with or without a trailing slash: a path must lie
  // below it. The ".." case begins with the right folder, but new/.. leads back to it, the next ..
  // to the parent, and the path ends at the workspace app.
  const Case cases[] = {
      {"relative/folder", "Worktree path must be absolute: relative/folder"},
      {"-x", "Worktree path must be absolute: -x"},
      {"--detach", "Worktree path must be absolute: --detach"},
      {(parent / "elsewhere").string(),
       "Worktree path " + inside + (parent / "elsewhere").string()},
      {worktrees.string(), "Worktree path " + inside + worktrees.string()},
      {worktrees.string() + "/", "Worktree path " + inside + worktrees.string() + "/"},
      {(worktrees / "new" / ".." / ".." / "app").string(),
       "Worktree path " + inside + (worktrees / "new" / ".." / ".." / "app").string()},
      {(worktrees / "a").string() + std::string("\0x", 2),
       "Worktree path must not contain a NUL byte"},
  };
  for (const Case& c : cases) {
    // Create trims the path, so the error shows it without the added blanks. Remove gets it
    // unpadded and must give the same text.
    EXPECT_EQ(rejected("workspace_create_worktree",
                       on_app({{"branchName", "unit"}, {"path", "  " + c.path + " "}})),
              c.error)
        << c.path;
    EXPECT_EQ(rejected("workspace_remove_worktree", on_app({{"path", c.path}})), c.error) << c.path;
  }
  EXPECT_EQ(entry_names(parent), before);
  EXPECT_EQ(git(app, {"branch", "--list", "unit"}), "");

  // A link inside the worktrees folder is followed: one that leads out is outside.
  fs::create_directories(worktrees);
  fs::create_directory_symlink(parent / "elsewhere", worktrees / "link");
  const std::string through_link = (worktrees / "link" / "unit").string();
  // The path resolves to elsewhere/unit, but the error quotes it as it was given.
  EXPECT_EQ(rejected("workspace_create_worktree",
                     on_app({{"branchName", "unit"}, {"path", through_link}})),
            "Worktree path " + inside + through_link);
  EXPECT_EQ(entry_names(parent / "elsewhere"), std::set<std::string>{});
}

TEST_F(Worktrees, AGivenPathInsideTheWorktreesFolderIsUsedAndRemoved) {
  const fs::path folder = worktrees / "units" / "seven";
  // Neither units nor seven exists beforehand. A null baseRef counts as missing and becomes HEAD.
  EXPECT_EQ(create({{"branchName", "seven"}, {"baseRef", nullptr}, {"path", folder.string()}}),
            json({{"path", folder.string()}, {"branchName", "seven"}, {"baseRef", "HEAD"}}));
  // Plain `git worktree remove` refuses a folder with untracked files, so this one shows that the
  // command removes it regardless.
  std::ofstream(folder / "uncommitted.txt") << "gone with the folder\n";

  // The answer has the same members as create's, with branch and base left empty.
  const json removed = {{"path", folder.string()}, {"branchName", ""}, {"baseRef", ""}};
  EXPECT_EQ(answer("workspace_remove_worktree", on_app({{"path", folder.string()}})), removed);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(worktree_list(), app.string() + " refs/heads/main\n");
  EXPECT_NE(git(app, {"branch", "--list", "seven"}), "") << "the branch stays";

  // A folder that is gone answers the same; git's record of it is left for git to prune.
  const fs::path gone = create({{"branchName", "eight"}})["path"].get<std::string>();
  // Deleted without telling git, which still has the worktree on record when the command runs.
  fs::remove_all(gone);
  EXPECT_EQ(answer("workspace_remove_worktree", on_app({{"path", gone.string()}})),
            json({{"path", gone.string()}, {"branchName", ""}, {"baseRef", ""}}));
}

TEST_F(Worktrees, RefsAreCheckedAndGitsRefusalsComeBackAsItWroteThem) {
  struct Case {
    json args;
    std::string error;
  };
  // A blank baseRef is refused, whereas a missing or null one means HEAD. The last case also has a
  // path outside the worktrees folder, yet the missing branchName is what gets reported.
  const Case cases[] = {
      {{{"branchName", "  "}}, "branchName is required"},
      {{{"branchName", "-b"}}, "branchName is not a safe git ref"},
      {{{"branchName", "unit"}, {"baseRef", " "}}, "baseRef is required"},
      {{{"branchName", "unit"}, {"baseRef", "main..x"}}, "baseRef is not a safe git ref"},
      {{{"branchName", "unit"}, {"baseRef", "no-such-commit"}},
       "Preparing worktree (new branch 'unit')\nfatal: not a valid object name: 'no-such-commit'"},
      // The branch checked out in the workspace itself.
      {{{"branchName", "main"}}, "fatal: 'main' is already checked out at '" + app.string() + "'"},
      {{{"path", "/x"}},
       "invalid args `args` for command `workspace_create_worktree`: missing "
       "field `branchName`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rejected("workspace_create_worktree", on_app(c.args)), c.error) << c.args;
  }
  EXPECT_EQ(rejected("workspace_remove_worktree", {{"args", {{"path", "/x"}}}}),
            "invalid args `workspace` for command `workspace_remove_worktree`: command "
            "workspace_remove_worktree missing required key workspace");
  // Remove of something that is no worktree of this repository: git's own words.
  fs::create_directories(worktrees / "plain");
  // The folder lies inside the worktrees folder and so passes the path rule; the refusal comes
  // from git. Only part of it is compared, as git's message also quotes the path.
  EXPECT_THAT(
      rejected("workspace_remove_worktree", on_app({{"path", (worktrees / "plain").string()}})),
      HasSubstr("is not a working tree"));
}

}  // namespace
}  // namespace qv::workspace_git_testing
