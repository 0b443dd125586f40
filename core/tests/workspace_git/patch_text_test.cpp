/*
 * Feeds literal patch and line texts to the two parsing helpers and compares the whole lists they
 * return. diff_changed_files yields a sorted list without duplicates, taken from the header lines
 * alone, while collect_trimmed_lines keeps the input's order.
 */
#include "workspace_git/patch_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::workspace_git {
namespace {

using Lines = std::vector<std::string>;

TEST(DiffChangedFiles, NamesEachNewSidePathOnceInByteOrder) {
  struct Case {
    const char* name;
    std::string patch;
    Lines expected;
  };
  // In "a/a b/c b/d" the first " b/" comes right after the leading "a/a", which leaves "c b/d" as
  // the path. The header "a/ b/" does split, but its path is empty and so is not listed.
  const Case cases[] = {
      {"empty", "", {}},
      {"a rename lists only the new name",
       "diff --git a/old.txt b/new.txt\nsimilarity index 100%\nrename from old.txt\n"
       "rename to new.txt\n",
       {"new.txt"}},
      {"upper case sorts before lower case, each path once",
       "diff --git a/b.txt b/b.txt\n-x\ndiff --git a/README b/README\n+y\n"
       "diff --git a/b.txt b/b.txt\n",
       {"README", "b.txt"}},
      {"a quoted header names nothing",
       "diff --git \"a/caf\\303\\251.txt\" \"b/caf\\303\\251.txt\"\n"
       "diff --git a/plain.txt b/plain.txt\n",
       {"plain.txt"}},
      {"carriage returns and white space around the path are dropped",
       "diff --git a/dos.txt b/dos.txt\r\ndiff --git a/x b/ spaced  \n",
       {"dos.txt", "spaced"}},
      {"the first \" b/\" splits; a header without one names nothing",
       "diff --git a/a b/c b/d\ndiff --git a/nothing\ndiff --git a/ b/\n",
       {"c b/d"}},
      {"only lines that start with the header count",
       " diff --git a/x b/indented\n+diff --git a/x b/added-line\ndiff --git a/last b/last",
       {"last"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diff_changed_files(c.patch), c.expected) << c.name;
  }
}

TEST(CollectTrimmedLines, KeepsTheOrderAndDropsBlankLines) {
  // The "\r" goes with the white space, and the last line counts without a newline.
  EXPECT_EQ(collect_trimmed_lines("b.txt\n\n  a.txt \r\n\t\nlast"),
            (Lines{"b.txt", "a.txt", "last"}));
  EXPECT_EQ(collect_trimmed_lines(""), Lines{});
}

}  // namespace
}  // namespace qv::workspace_git
