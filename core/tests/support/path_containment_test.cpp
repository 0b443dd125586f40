/*
 * Checks that a requested path is resolved inside a workspace root and refused when it leads out,
 * by its text or through symbolic links. A fixture builds a real directory tree with links inward,
 * outward and to nothing. Tables of requests then run through a shared helper against two
 * resolvers: one for paths that must exist, one for paths that may yet be created. Expected
 * failures are compared by kind.
 */
#include "support/path_containment.h"

#include <functional>

#include <gtest/gtest.h>

#include "common/temp_dir.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using Kind = WorkspacePathError::Kind;

TEST(IsSafeRelativePath, ClassifiesTheText) {
  struct Case {
    std::string text;
    PathSafety expected;
  };
  // Any .. component is unsafe, even where the path would stay inside, as in src/../main.txt. A
  // text that names only the current directory is invalid, as is an empty one or one with a null
  // byte. Backslash is an ordinary character here, so a\..\b is a single name, and so is a run of
  // three dots.
  const Case cases[] = {
      {"src/main.txt", PathSafety::Safe},
      {"./src//main.txt/", PathSafety::Safe},
      {"~/x", PathSafety::Safe},
      {"...", PathSafety::Safe},
      {"a\\..\\b", PathSafety::Safe},
      {"a/./b", PathSafety::Safe},
      {"../x", PathSafety::Unsafe},
      {"src/../main.txt", PathSafety::Unsafe},
      {"/etc/hosts", PathSafety::Unsafe},
      {"a/..", PathSafety::Unsafe},
      {"", PathSafety::Invalid},
      {".", PathSafety::Invalid},
      {"./", PathSafety::Invalid},
      {".//./", PathSafety::Invalid},
      {std::string("a\0b", 3), PathSafety::Invalid},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_safe_relative_path(c.text), c.expected) << '"' << c.text << '"';
  }
}

struct ResolveCase {
  std::string requested;
  std::optional<fs::path> expected;  // nullopt: fails with kind
  Kind kind = Kind::NotFound;
};

void expect_resolutions(const std::vector<ResolveCase>& cases,
                        const std::function<WorkspacePath(std::string_view)>& resolve) {
  for (const auto& c : cases) {
    const auto result = resolve(c.requested);
    if (c.expected) {
      ASSERT_TRUE(result.ok()) << c.requested;
      // Compares native strings because path equality works by component and would treat a//b and
      // a/b as equal.
      EXPECT_EQ(result.value().native(), c.expected->native()) << c.requested;
    } else {
      ASSERT_FALSE(result.ok()) << c.requested << " -> " << result.value();
      EXPECT_EQ(result.error().kind, c.kind) << c.requested;
    }
  }
}

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir / "ws";
    tmp.write("ws/src/main.txt", "hello");
    tmp.write("ws/notes.txt");
    tmp.write("outside/secret.txt", "s");
    fs::create_directories(root / "a");
    fs::create_directory_symlink(dir / "outside", root / "out");
    fs::create_symlink(root / "src/main.txt", root / "alias.txt");
    fs::create_symlink(root / "missing-target", root / "dangling");
    // A sibling whose name begins with the root's name, so a plain string prefix check would take
    // it for inside.
    fs::create_directories(dir / "wsx");
    tmp.write("wsx/f.txt");
    fs::create_directory_symlink(root, dir / "ws-link");
  }

  qv::testing::TempDir tmp;
  // Canonical because the temporary directory may itself lie behind a link, which would make the
  // expected paths differ. The initialiser reads tmp, so tmp must stay declared before dir.
  fs::path dir = fs::canonical(tmp.path());
  fs::path root;
};

TEST_F(Workspace, ExistingPathsResolveToCanonicalOrFailWithTheirKind) {
  const std::vector<ResolveCase> cases = {
      {"src/main.txt", root / "src/main.txt"},
      {"./src//main.txt/", root / "src/main.txt"},
      {"./src//main.txt", root / "src/main.txt"},
      {"src", root / "src"},
      {"alias.txt", root / "src/main.txt"},  // link inside -> inside
      {"out/secret.txt", std::nullopt, Kind::Outside},
      {"out", std::nullopt, Kind::Outside},
      {"dangling", std::nullopt, Kind::NotFound},
      {"../wsx/f.txt", std::nullopt, Kind::Outside},
      {"/etc/hosts", std::nullopt, Kind::Outside},
      {"src/../notes.txt", std::nullopt, Kind::Outside},
      {"missing.txt", std::nullopt, Kind::NotFound},
      {"", std::nullopt, Kind::NotFound},
      {".", std::nullopt, Kind::NotFound},
      {std::string("src\0x", 5), std::nullopt, Kind::NotFound},
      {"~/x", std::nullopt, Kind::NotFound},
  };
  expect_resolutions(cases, [&](std::string_view requested) {
    return resolve_path_in_workspace(root, requested);
  });
}

TEST_F(Workspace, NewPathsWalkToTheirNearestExistingAncestor) {
  // A dangling link counts as outside here, though the resolver for existing paths reports it as
  // not found; writing through it would create whatever it points to.
  const std::vector<ResolveCase> cases = {
      {"a/b/c.txt", root / "a/b/c.txt"},
      {"./a//new.txt", root / "./a//new.txt"},  // the requested form is kept
      {"notes.txt/x", root / "notes.txt/x"},    // creating it fails later, in the caller
      {"src/main.txt", root / "src/main.txt"},
      {"~/x", root / "~/x"},
      {"out/new.txt", std::nullopt, Kind::Outside},
      {"dangling", std::nullopt, Kind::Outside},
      {"dangling/child", std::nullopt, Kind::Outside},
      {"../ws/x", std::nullopt, Kind::Outside},
      {"", std::nullopt, Kind::NotFound},
      {"./", std::nullopt, Kind::NotFound},
  };
  expect_resolutions(cases, [&](std::string_view requested) {
    return resolve_new_path_in_workspace(root, requested);
  });
}

TEST_F(Workspace, RootGivenThroughALinkGivesCanonicalResults) {
  // The root is given as ws-link, yet the results must start with the real ws path, for existing
  // and new files alike.
  const auto existing = resolve_path_in_workspace(dir / "ws-link", "src/main.txt");
  ASSERT_TRUE(existing.ok());
  EXPECT_EQ(existing.value(), root / "src/main.txt");
  const auto created = resolve_new_path_in_workspace(dir / "ws-link", "new.txt");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value(), root / "new.txt");
}

TEST_F(Workspace, SiblingWithTheRootAsNamePrefixIsOutside) {
  // The link turns to-wsx/f.txt into a path under wsx, whose text still starts with that of ws;
  // comparing by component tells them apart.
  fs::create_directory_symlink(dir / "wsx", root / "to-wsx");
  const auto result = resolve_path_in_workspace(root, "to-wsx/f.txt");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, Kind::Outside);
}

TEST_F(Workspace, MissingRootIsUnreadableWhateverTheRequest) {
  for (const char* requested : {"src/main.txt", "../x", ""}) {
    // A missing root takes precedence over a bad request: even ../x and an empty string give
    // RootUnreadable rather than their usual kinds.
    for (const auto& result : {resolve_path_in_workspace(dir / "nope", requested),
                               resolve_new_path_in_workspace(dir / "nope", requested)}) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind, Kind::RootUnreadable);
      EXPECT_EQ(result.error().text("unused"), "IO error: No such file or directory (os error 2)");
    }
  }
}

TEST(WorkspacePathError, TextsPerKind) {
  EXPECT_EQ((WorkspacePathError{Kind::Outside, {}}.text("x")), "path is outside the workspace");
  EXPECT_EQ((WorkspacePathError{Kind::NotFound, {}}.text("file not found or not readable")),
            "file not found or not readable");
}

}  // namespace
}  // namespace qv
