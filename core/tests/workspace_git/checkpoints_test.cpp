/*
 * Drives the checkpoint commands against real git repositories: taking a checkpoint yields a
 * commit hash, a preview yields the patch from the current head back to it, and applying that
 * patch changes the working files without committing. The usual path is checkpoint, change,
 * preview, apply, with the preview's patch handed to the apply call. Other tests fix the size
 * limits, the refusals and the folders allowed. Where git's own behaviour matters, a shim script
 * takes its place to log calls, stall or quit early.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/child_processes.h"
#include "workspace_git/git_fixture.h"

namespace qv::workspace_git_testing {
namespace {

using nlohmann::json;
using qv::testing::file_contents;
using ::testing::HasSubstr;

class Checkpoints : public WorkUnitTest {
 protected:
  std::string checkpoint(const fs::path& folder) {
    return answer("workspace_create_checkpoint",
                  on_app({{"worktreePath", folder.string()}}))["refSha"]
        .get<std::string>();
  }

  // The patch runs from the folder's head to the given ref, so applying it goes back in time.
  json preview(const std::string& ref, const fs::path& folder) {
    return answer("workspace_checkpoint_restore_preview",
                  on_app({{"refSha", ref}, {"worktreePath", folder.string()}}));
  }

  json apply_args(const std::string& diff, const fs::path& folder) const {
    return on_app({{"diff", diff}, {"worktreePath", folder.string()}});
  }

  // Creates missing parent folders and writes in binary mode, so the bytes, including zeros and
  // line ends, are exactly those given.
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
};

TEST_F(Checkpoints, ARoundTripInAUnitsWorktreeRestoresTheCheckpoint) {
  write(app / "Change.txt", "one\ntwo\nthree\n");
  write(app / "rename-me.txt", "moved without a change\n");
  write(app / "delete-me.txt", "soon gone\n");
  // The blank lines at its end become context lines at the very end of the patch, as this file
  // sorts last.
  write(app / "zz-blank-end.txt", "first\nsecond\n\n\n");
  commit(app, "before the unit");
  const fs::path unit =
      answer("workspace_create_worktree", on_app({{"branchName", "agent/unit"}}))["path"]
          .get<std::string>();
  // Taken before the unit's changes, so it names the state that the restore must bring back.
  const std::string saved = checkpoint(unit);

  write(unit / "Added.md", "# new\n");
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // It forces a binary section in the patch.
  write(unit / "logo.bin", std::string("\x89PNG\0\x01\x02\xff", 8));
  write(unit / "Change.txt", "one\nTWO\nthree\n");
  commit(unit, "first unit commit");
  git(unit, {"mv", "rename-me.txt", "renamed.txt"});
  fs::remove(unit / "delete-me.txt");
  write(unit / "zz-blank-end.txt", "first\nSECOND\n\n\n");
  const std::string head = commit(unit, "second unit commit");

  const json shown = preview(saved, unit);
  EXPECT_EQ(shown["baseRef"], head);
  EXPECT_EQ(shown["targetRef"], saved);
  EXPECT_EQ(shown["truncated"], false);
  // The rename is listed under the name it will have after the restore, rename-me.txt; renamed.txt
  // does not appear.
  EXPECT_EQ(shown["changedFiles"], json({"Added.md", "Change.txt", "delete-me.txt", "logo.bin",
                                         "rename-me.txt", "zz-blank-end.txt"}));
  const std::string diff = shown["diff"].get<std::string>();
  EXPECT_EQ(diff, git(unit, {"diff", "--binary", head, saved}));
  // The patch ends in the blank context lines that trimming would have cut.
  EXPECT_TRUE(diff.ends_with("+second\n \n \n")) << diff;

  const json applied = answer("workspace_checkpoint_restore_apply", apply_args(diff, unit));
  // Both refs equal the head because applying makes no commit.
  EXPECT_EQ(applied, json({{"preApplyRef", head},
                           {"postApplyRef", head},
                           {"changedFiles",
                            {"Added.md", "Change.txt", "delete-me.txt", "logo.bin", "rename-me.txt",
                             "zz-blank-end.txt"}}}));
  EXPECT_EQ(git_line(unit, {"rev-parse", "HEAD"}), head);
  EXPECT_EQ(git(unit, {"diff", "--cached"}), "") << "nothing is staged";
  // Files that the restore brought back are untracked, and git would report them as missing from
  // the working tree. Staging everything first makes the comparison with the checkpoint cover
  // them.
  git(unit, {"add", "-A"});
  EXPECT_EQ(git(unit, {"diff", saved}), "");
  EXPECT_EQ(file_contents(app / "Change.txt"), "one\ntwo\nthree\n") << "the workspace is apart";
}

TEST_F(Checkpoints, TheGatewaysTrimmedDiffStillApplies) {
  write(app / "notes.txt", "a\nb\n");
  const std::string saved = commit(app, "notes");
  write(app / "notes.txt", "a\nB\n");
  commit(app, "change");
  const std::string diff = preview(saved, app)["diff"].get<std::string>();
  // Makes sure that cutting one character below removes the final newline and nothing else.
  ASSERT_TRUE(diff.ends_with("+b\n"));
  // Blank space in front and a missing last newline must not hinder the restore, since the patch
  // may have been trimmed on its way back.
  const json applied = answer("workspace_checkpoint_restore_apply",
                              apply_args("\n  " + diff.substr(0, diff.size() - 1), app));
  EXPECT_EQ(applied["changedFiles"], json({"notes.txt"}));
  EXPECT_EQ(file_contents(app / "notes.txt"), "a\nb\n");
}

TEST_F(Checkpoints, AtHeadTheSameRefComesTwiceAndThePreviewIsEmpty) {
  const std::string head = git_line(app, {"rev-parse", "HEAD"});
  EXPECT_EQ(answer("workspace_create_checkpoint", on_app({})), json({{"refSha", head}}));
  // A blank worktree path counts as none given, so the workspace itself is used.
  EXPECT_EQ(answer("workspace_create_checkpoint", on_app({{"worktreePath", "  "}})),
            json({{"refSha", head}}));
  // The ref is trimmed and resolved to a full hash. Comparing the raw text also fixes the order of
  // the keys.
  EXPECT_EQ(call("workspace_checkpoint_restore_preview", on_app({{"refSha", " main "}})),
            R"({"baseRef":")" + head + R"(","targetRef":")" + head +
                R"(","diff":"","changedFiles":[],"truncated":false})");

  EXPECT_EQ(rejected("workspace_checkpoint_restore_preview", on_app({{"refSha", "  "}})),
            "checkpoint ref is required");
  // A leading dash would let git read the ref as an option, so it is refused by its form; an
  // unknown but well-formed name goes to git and brings back git's own message.
  EXPECT_EQ(rejected("workspace_checkpoint_restore_preview", on_app({{"refSha", "-p"}})),
            "checkpoint ref is not a safe git ref");
  EXPECT_EQ(rejected("workspace_checkpoint_restore_preview", on_app({{"refSha", "nothing"}})),
            "fatal: Needed a single revision");
}

TEST_F(Checkpoints, ThePreviewIsCutAfterOneMebibyteOfPatch) {
  constexpr std::size_t kLimit = 1'048'576;
  const std::string saved = git_line(app, {"rev-parse", "HEAD"});
  // With its newline each line takes 100 bytes, and 101 in the patch with the minus sign. 10,000
  // lines give 1,010,000 bytes plus headers, which leaves room below the limit of 1,048,576.
  const std::string line(99, 'x');
  std::string content;
  for (int i = 0; i < 10'000; ++i) {
    content += line + "\n";
  }
  // The patch removes the file: its size grows one for one with the last line.
  auto patch_with = [&](const std::string& text) {
    write(app / "big.txt", text);
    git(app, {"add", "big.txt"});
    // Amending keeps a single commit on top of the saved one, whatever the number of sizes tried.
    git(app, {"commit", "-q", "--amend", "--allow-empty", "-m", "big"});
    return git(app, {"diff", "--binary", "HEAD", saved});
  };
  // Has to come before the first amend, which would otherwise rewrite the commit that the saved
  // ref names.
  git(app, {"commit", "-q", "--allow-empty", "-m", "big"});
  const std::size_t first = patch_with(content).size();
  ASSERT_LT(first, kLimit);
  // Goes in before the final newline, so the number of lines and the headers' length stay the same
  // and the patch grows by exactly the bytes missing to the limit.
  content.insert(content.size() - 1, kLimit - first, 'y');

  const std::string exact = patch_with(content);
  ASSERT_EQ(exact.size(), kLimit);
  json shown = preview(saved, app);
  EXPECT_EQ(shown["diff"], exact);
  EXPECT_EQ(shown["truncated"], false);

  // One byte more is the smallest patch that gets cut.
  content.insert(content.size() - 1, "z");
  const std::string longer = patch_with(content);
  ASSERT_EQ(longer.size(), kLimit + 1);
  shown = preview(saved, app);
  EXPECT_EQ(shown["diff"], longer.substr(0, kLimit));
  EXPECT_EQ(shown["truncated"], true);
  // The list of files stays complete even when the patch is cut.
  EXPECT_EQ(shown["changedFiles"], json({"big.txt"}));
}

TEST_F(Checkpoints, ThePreviewEndsAGitThatWritesPastTheLimit) {
  // A git whose patch goes on long after the limit: the answer comes only if it is ended.
  ShimGit shim(R"(if [ "$3" = diff ] && [ "$4" = --binary ]; then )"
               R"(head -c 1100000 /dev/zero; exec sleep 600; fi; exec "$REAL_GIT" "$@")");
  const json shown = answer("workspace_checkpoint_restore_preview", on_app({{"refSha", "HEAD"}}));
  // The shim writes 1,100,000 zero bytes, and exactly the first 1,048,576 are kept.
  EXPECT_EQ(shown["diff"], std::string(1'048'576, '\0'));
  EXPECT_EQ(shown["truncated"], true);
  // The sleeping process must be both ended and reaped before the answer comes.
  EXPECT_THAT(qv::testing::child_processes(), ::testing::IsEmpty());
}

TEST_F(Checkpoints, ApplyRefusesBlankAndOversizedPatchesBeforeGitStarts) {
  ShimGit shim(ShimGit::kLogCalls);
  struct Case {
    std::string diff;
    std::string error;
  };
  // The size is measured after trimming: the surrounding newlines do not count, and 2,097,153
  // bytes is one more than the 2 MiB allowed.
  const Case cases[] = {
      {"", "Restore apply diff is required."},
      {" \n\t\r\n ", "Restore apply diff is required."},
      {"\n" + std::string(2'097'153, 'x') + "\n", "Restore apply diff exceeds the safety limit."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rejected("workspace_checkpoint_restore_apply", apply_args(c.diff, app)), c.error);
  }
  // The shim writes its log when it is called, so a missing log proves that no git was started.
  EXPECT_FALSE(fs::exists(shim.log()));

  // Exactly at the limit the patch goes to git, which finds no patch in it.
  EXPECT_EQ(rejected("workspace_checkpoint_restore_apply",
                     apply_args(" " + std::string(2'097'152, 'x') + "\n\n", app)),
            "error: No valid patches in input (allow with \"--allow-empty\")");
  EXPECT_THAT(file_contents(shim.log()), HasSubstr(" apply --check\n"));
}

TEST_F(Checkpoints, AConflictWithUncommittedChangesFailsTheCheckAndWritesNothing) {
  write(app / "a.txt", "one\n");
  write(app / "b.txt", "two\n");
  const std::string saved = commit(app, "two files");
  write(app / "a.txt", "ONE\n");
  write(app / "b.txt", "TWO\n");
  commit(app, "both changed");
  const std::string diff = preview(saved, app)["diff"].get<std::string>();
  // Leaves b.txt neither as committed nor as the patch expects, while the part for a.txt would
  // still fit. A partial restore would therefore show in a.txt.
  write(app / "b.txt", "edited by the user\n");

  EXPECT_EQ(rejected("workspace_checkpoint_restore_apply", apply_args(diff, app)),
            "error: patch failed: b.txt:1\nerror: b.txt: patch does not apply");
  EXPECT_EQ(file_contents(app / "a.txt"), "ONE\n") << "the check runs before any write";
  EXPECT_EQ(file_contents(app / "b.txt"), "edited by the user\n");
}

TEST_F(Checkpoints, AGitThatStopsReadingGivesTheWriteFailureAndThisProcessLives) {
  // Ends successfully without reading its input, so only the failed write can tell that the patch
  // was not taken. A closed pipe raises SIGPIPE, which by default would end the whole test
  // process.
  ShimGit shim(R"(if [ "$3" = apply ]; then exit 0; fi; exec "$REAL_GIT" "$@")");
  // Far more than a pipe holds, so the write must meet the closed pipe.
  const std::string diff = "diff --git a/x b/x\n" + std::string(2'000'000, '+') + "\n";
  EXPECT_EQ(rejected("workspace_checkpoint_restore_apply", apply_args(diff, app)),
            "Could not write restore patch to git apply: Broken pipe (os error 32)");
  EXPECT_THAT(qv::testing::child_processes(), ::testing::IsEmpty());
}

TEST_F(Checkpoints, OnlyTheWorkspaceItsFoldersAndItsWorktreesAreWorkedIn) {
  const fs::path other = parent / "other";
  fs::create_directories(other);
  init_repository(other);
  const std::string other_head = git_line(other, {"rev-parse", "HEAD"});
  // By its path this lies inside the workspace, but it leads outside, so a check on the text of
  // the path alone would accept it.
  fs::create_directory_symlink(other, app / "link-out");
  fs::create_directories(app / "src");
  const fs::path outside_tree = parent / "plain-worktree";
  git(app, {"worktree", "add", "-q", "-b", "plain", outside_tree.string()});
  const std::string head = git_line(app, {"rev-parse", "HEAD"});

  // Accepted: the workspace, a folder inside it, a worktree git lists for its repository.
  EXPECT_EQ(checkpoint(app / "src"), head);
  // Lies outside the workspace's folder and is accepted for being in the repository's list of
  // worktrees; its new branch starts at the same head.
  EXPECT_EQ(checkpoint(outside_tree), head);

  const std::string refused =
      "Worktree path is not this workspace, a folder inside it or one of its repository's "
      "worktrees: ";
  for (const fs::path& folder : {other, app / "link-out"}) {
    EXPECT_EQ(rejected("workspace_create_checkpoint", on_app({{"worktreePath", folder.string()}})),
              refused + folder.string());
    // Uses a ref that does exist in the other repository, so the refusal can only be about the
    // folder.
    EXPECT_EQ(rejected("workspace_checkpoint_restore_preview",
                       on_app({{"refSha", other_head}, {"worktreePath", folder.string()}})),
              refused + folder.string());
    EXPECT_EQ(
        rejected("workspace_checkpoint_restore_apply", apply_args("diff --git a/x b/x\n", folder)),
        refused + folder.string());
  }
  // Unlike taking a checkpoint, applying has no default folder: leaving the path out is an error
  // in the arguments.
  EXPECT_EQ(rejected("workspace_checkpoint_restore_apply", on_app({{"diff", "x"}})),
            "invalid args `args` for command `workspace_checkpoint_restore_apply`: missing field "
            "`worktreePath`");
}

}  // namespace
}  // namespace qv::workspace_git_testing
